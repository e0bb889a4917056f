// The Linux message box: a Qt dialog where a display can be opened, the
// terminal otherwise. The choice is made once, at the first box; only then,
// and only for a display, is the Qt module loaded (qtmodule.h).
#include "messagebox.h"
#include "display.h"
#include "qtmodule.h"
#include "terminalbox.h"

namespace {

const QTMODULE *QTBOXES() {
    const QTMODULE *module = QTDISPLAYAVAILABLE() ? LOADQTMODULE() : nullptr;
    if (module != nullptr)
        module->START();
    // Qt has its own connection to the display now, or there is no Qt.
    CLOSEDISPLAYPROBE();
    return module;
}

} // namespace

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    static const QTMODULE *const qt = QTBOXES();
    return qt != nullptr ? qt->MESSAGEBOX(LPCAPTION, LPTEXT, UTYPE)
                         : TERMINALMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE);
}
