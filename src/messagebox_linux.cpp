// The Linux message box: in the terminal.
#include "messagebox.h"
#include "terminalbox.h"

std::int32_t MESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                        std::uint32_t UTYPE) {
    return TERMINALMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE);
}
