// A connection to the X display of DISPLAY that never waits past a deadline:
// xcb_connect waits for the server's setup for as long as the server keeps
// the socket open, and a stopped or hung server, or any peer that accepts
// and says nothing, keeps it open for ever.
#pragma once

#include <chrono>
#include <xcb/xcb.h>

struct XCONNECTION {
    // Null where no display of that name, a server that refuses or fails, or
    // one that says nothing in time.
    xcb_connection_t *CONNECTION = nullptr;
    int SCREEN = 0; // the screen that DISPLAY names
    // The server answered the setup with a refusal (no cookie, or the wrong
    // one), which no later try would change.
    bool REFUSED = false;
};

// The display of DISPLAY connected, its setup read and one request answered
// by DEADLINE.
XCONNECTION XCONNECTBY(std::chrono::steady_clock::time_point DEADLINE);
