// A connection to the X display of DISPLAY that never waits past a deadline:
// xcb_connect waits for the server's setup for as long as the server keeps
// the socket open, and a stopped or hung server, or any peer that accepts
// and says nothing, keeps it open for ever.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <xcb/xcb.h>

// DISPLAY as libxcb's connect reads it: [PROTOCOL/]HOST:NUMBER[.SCREEN].
struct XDISPLAYNAME {
    std::optional<std::string> PROTOCOL; // before the last '/', where there is one
    std::string HOST;
    int NUMBER = 0;
    int SCREEN = 0;

    // Whether libxcb tries the display's local sockets for it.
    bool LOCAL() const;
};

// DISPLAY read so; false where libxcb cannot read it.
bool READDISPLAY(XDISPLAYNAME &NAME);

struct XCONNECTION {
    // Null where no display of that name, a server that refuses or fails, or
    // one that says nothing in time.
    xcb_connection_t *CONNECTION = nullptr;
    // No connection, and no later try would give one: the server refused
    // the setup (no cookie, or the wrong one) or sent one that is no
    // display's, or the authority file cannot be read.
    bool FINAL = false;
};

// The display NAME connected, its setup read and one request answered by
// DEADLINE, where libxcb's connect would go for it.
XCONNECTION XCONNECTBY(const XDISPLAYNAME &NAME, std::chrono::steady_clock::time_point DEADLINE);
