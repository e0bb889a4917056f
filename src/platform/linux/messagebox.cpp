// The Linux message box: a Qt dialog where a display can be opened, the
// terminal otherwise. The choice is made once, at the first box; only then,
// and only for a display, is the Qt module loaded (qtmodule.h).
#include "messagebox.h"
#include "display.h"
#include "qtmodule.h"
#include "runtimefolder.h"
#include "terminalbox.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const QTMODULE *QTBOXES() {
    std::string why;
    const QTMODULE *module = nullptr;
    bool loaded = false;
    // The module is loaded for the first display that answers, and asked
    // whether Qt has that display's plugin.
    const auto hasplugin = [&](const std::string &NAME) {
        if (!loaded) {
            loaded = true;
            module = LOADQTMODULE(why);
        }
        if (module == nullptr)
            return false;
        if (module->HASPLATFORM(NAME.c_str()))
            return true;
        if (why.empty())
            why = "Qt has no platform plugin for " + NAME;
        return false;
    };
    if (QTDISPLAYAVAILABLE(why, hasplugin))
        GIVEQTARUNTIMEFOLDER();
    else
        module = nullptr;
    if (module != nullptr) {
        // Qt's platforms without a screen show nothing that a user could answer.
        const std::string platform = std::getenv("QT_QPA_PLATFORM");
        const std::string name = platform.substr(0, platform.find(':'));
        if (name == "offscreen" || name == "minimal")
            std::fprintf(stderr,
                         "boltomozg: QT_QPA_PLATFORM=%s shows the boxes on no screen: nobody can "
                         "see or answer them\n",
                         name.c_str());
        module->START(REMOVEQTRUNTIMEFOLDER);
    }
    // Qt has its own connection to the display now, or there is no Qt.
    CLOSEDISPLAYPROBE();
    // Never silent: where the boxes go when they are not Qt's, said once.
    if (module == nullptr && !TERMINALAVAILABLE())
        std::fprintf(stderr, "boltomozg: no box can be shown: %s\n",
                     why.empty() ? "there is no display and no terminal"
                                 : (why + ", and there is no terminal").c_str());
    else if (module == nullptr && !why.empty())
        std::fprintf(stderr, "boltomozg: no Qt boxes, the boxes are in the terminal: %s\n",
                     why.c_str());
    return module;
}

} // namespace

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    static const QTMODULE *const qt = QTBOXES();
    return qt != nullptr ? qt->MESSAGEBOX(LPCAPTION, LPTEXT, UTYPE)
                         : TERMINALMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE);
}
