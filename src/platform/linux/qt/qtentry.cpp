// The Qt module's table (qtmodule.h), looked up by the program after loading.
#include "qtbox.h"
#include "qtmodule.h"

extern "C" const QTMODULE BOLTOMOZGQTMODULE = {
    [] { QTAPPLICATION(); },
    // Caption before text, as MESSAGEBOX takes them everywhere.
    [](const char *LPCAPTION, const char *LPTEXT, // NOLINT(bugprone-easily-swappable-parameters)
       std::uint32_t UTYPE) { return QTMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE); },
};
