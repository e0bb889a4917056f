// The Linux message box: a Qt dialog where a display can be opened, the
// terminal otherwise. The choice is made once, at the first box.
#include "messagebox.h"
#include "qtbox.h"
#include "terminalbox.h"

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    static const bool graphical = QTDISPLAYAVAILABLE();
    return graphical ? QTMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE)
                     : TERMINALMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE);
}
