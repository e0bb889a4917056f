// The Qt module's table (qtmodule.h), looked up by the program after loading.
#include "qtbox.h"
#include "qtlostdisplay.h"
#include "qtmodule.h"
#include "qtplatforms.h"

#include <csignal>

extern "C" const QTMODULE BOLTOMOZGQTMODULE = {
    QTHASPLATFORM,
    [](void (*ATEND)()) {
        // A display that goes away under a write: the write fails, and the
        // lost connection ends the run as an end of file read does, rather
        // than SIGPIPE ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        CALLATLOSTDISPLAY(ATEND);
        QTAPPLICATION();
    },
    // Caption before text, as MESSAGEBOX takes them everywhere.
    [](const char *LPCAPTION, const char *LPTEXT, // NOLINT(bugprone-easily-swappable-parameters)
       std::uint32_t UTYPE) { return QTMESSAGEBOX(LPCAPTION, LPTEXT, UTYPE); },
};
