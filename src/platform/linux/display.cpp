#include "display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {

// The probe's connection stays open until Qt has its own: when the program
// is the display's only client, closing it first would make the X server
// reset, and Qt's connection would arrive in the middle of the reset.
xcb_connection_t *PROBE = nullptr;

// Whether a local X server holds the display: its lock file names a live
// process. Such a server may refuse a connection for a moment while it
// resets (after its last client has left); a display that nobody serves
// refuses it for good.
bool SERVERRUNNING() {
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, nullptr) == 0)
        return false;
    const bool local = *host == '\0' || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!local)
        return false;
    std::FILE *lock = std::fopen(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), "r");
    if (lock == nullptr)
        return false;
    long pid = 0;
    const bool read = std::fscanf(lock, "%ld", &pid) == 1;
    std::fclose(lock);
    return read && pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A connection to the display, or null where none opens. A request answered
// means that the server counts the connection as a client: it cannot reset
// while the connection is open. A resetting server may also take a
// connection and cut it off during the setup or just after it.
xcb_connection_t *CONNECTTODISPLAY() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(5);
    for (;;) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            if (xcb_connection_has_error(connection) == 0)
                return connection;
        }
        xcb_disconnect(connection);
        if (steady_clock::now() >= deadline || !SERVERRUNNING())
            return nullptr;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

} // namespace

bool QTDISPLAYAVAILABLE() {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0)
        return true; // a Qt platform chosen on purpose: offscreen, wayland, ...
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    // Qt aborts when it cannot open the display; find out before it tries.
    PROBE = CONNECTTODISPLAY();
    return PROBE != nullptr;
}

void CLOSEDISPLAYPROBE() {
    if (PROBE != nullptr) {
        xcb_disconnect(PROBE);
        PROBE = nullptr;
    }
}
