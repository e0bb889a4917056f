// A connection to the X display of DISPLAY that never waits past a deadline:
// xcb_connect waits for the server's setup for as long as the server keeps
// the socket open, and a stopped or hung server, or any peer that accepts
// and says nothing, keeps it open for ever.
#pragma once

#include <chrono>
#include <xcb/xcb.h>

// The display of DISPLAY connected, its setup read and one request answered
// by DEADLINE, or null: no such display, a server that refuses or fails, or
// one that says nothing in time. SCREEN is the screen that DISPLAY names.
xcb_connection_t *XCONNECTBY(std::chrono::steady_clock::time_point DEADLINE, int &SCREEN);
