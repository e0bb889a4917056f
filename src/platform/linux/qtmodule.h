// The Qt boxes as a module of their own, libboltomozg-qt.so, which the
// program loads only when a display opens: without one no Qt library is
// mapped, and the program runs where Qt is not installed at all.
#pragma once

#include <cstdint>
#include <string>

// What the module gives the program: one table, found by its name.
struct QTMODULE {
    // Whether Qt has the platform plugin NAME ("xcb", "wayland") and it loads.
    bool (*HASPLATFORM)(const char *NAME);
    // Makes Qt's application object, and with it Qt's own connection to the
    // display. ATEND is called where the module ends the process itself (a
    // lost display), as the process's end would call it.
    void (*START)(void (*ATEND)());
    // As MESSAGEBOX.
    std::int32_t (*MESSAGEBOX)(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE);
};

constexpr char QTMODULEFILE[] = "libboltomozg-qt.so";
constexpr char QTMODULETABLE[] = "BOLTOMOZGQTMODULE";

// Loads the module from beside the program (its build folder), or else from
// where it is installed; null, with WHY said, where it is missing or broken.
const QTMODULE *LOADQTMODULE(std::string &WHY);
