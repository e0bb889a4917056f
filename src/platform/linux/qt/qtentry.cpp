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
    [](const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
        return QTMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE);
    },
};
