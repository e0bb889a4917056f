// The Qt module's table (qtmodule.h), looked up by the program after loading.
#include "qtbox.h"
#include "qtlostdisplay.h"
#include "qtmodule.h"
#include "qtplatforms.h"

extern "C" const QTMODULE BOLTOMOZGQTMODULE = {
    QTHASPLATFORM,
    [](void (*ATEND)()) {
        CALLATLOSTDISPLAY(ATEND);
        QTAPPLICATION();
    },
    // Caption before text, as MESSAGEBOX takes them everywhere.
    [](const char *LPCAPTION, const char *LPTEXT, // NOLINT(bugprone-easily-swappable-parameters)
       std::uint32_t UTYPE) { return QTMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE); },
};
