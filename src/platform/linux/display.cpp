#include "display.h"
#include "xconnection.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The probe's connection stays open until Qt has its own: when the program
// is the display's only client, closing it first would make the X server
// reset, and Qt's connection would arrive in the middle of the reset.
xcb_connection_t *PROBE = nullptr;

// The process number that the X lock file PATH holds. Any user can put
// anything at that path: only a regular file of a lock's size is read, and
// it is opened so that nothing waits (a FIFO) or leads elsewhere (a link).
bool LOCKPID(const std::string &PATH, long &PID) {
    const int fd = open(PATH.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    char text[32] = {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                         status.st_size < static_cast<off_t>(sizeof text);
    const ssize_t read = regular ? ::read(fd, text, sizeof text - 1) : -1;
    close(fd);
    if (read <= 0)
        return false;
    char *end = nullptr;
    PID = std::strtol(text, &end, 10);
    return end != text && PID > 0;
}

// Whether a local X server holds the display NAME: its lock file names a
// live process that is an X server. Such a server may refuse a connection
// for a moment while it resets (after its last client has left); a display
// that nobody serves refuses it for good.
bool SERVERRUNNING(const XDISPLAYNAME &NAME) {
    if (!NAME.LOCAL())
        return false;
    long pid = 0;
    if (!LOCKPID("/tmp/.X" + std::to_string(NAME.NUMBER) + "-lock", pid) ||
        (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // A live process, but an X server only by its name (Xorg, Xvfb,
    // Xwayland...): a lock left behind may name a process that took the
    // number of a server long gone.
    std::FILE *command = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re");
    if (command == nullptr)
        return true; // nothing tells otherwise
    const int first = std::fgetc(command);
    std::fclose(command);
    return first == 'X';
}

// A connection to the display, or null where none opens within the
// deadline. A resetting server may take a connection and cut it off during
// the setup or just after it, and is tried again; one that refuses the
// setup has answered.
xcb_connection_t *CONNECTTODISPLAY() {
    using namespace std::chrono;
    XDISPLAYNAME name;
    if (!READDISPLAY(name))
        return nullptr;
    const auto deadline = steady_clock::now() + seconds(5);
    for (;;) {
        const XCONNECTION probe = XCONNECTBY(name, deadline);
        if (xcb_connection_t *connection = probe.CONNECTION) {
            // Qt aborts on a screen that the server lacks, and crashes on
            // one below 0, which libxcb's parser leaves in the number.
            if (name.SCREEN >= 0 && name.SCREEN < xcb_setup_roots_length(xcb_get_setup(connection)))
                return connection;
            xcb_disconnect(connection);
            return nullptr;
        }
        if (probe.FINAL || steady_clock::now() >= deadline || !SERVERRUNNING(name))
            return nullptr;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

// The socket of the Wayland display that Qt would use: WAYLAND_DISPLAY, a
// name in XDG_RUNTIME_DIR or a path; "wayland-0" where it is not set.
std::string WAYLANDSOCKET() {
    const char *name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name != nullptr && *name != '\0' ? name : "wayland-0";
    if (path.front() != '/') {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0')
            return {};
        path = std::string(runtime) + "/" + path;
    }
    return path;
}

// The connection to the Wayland display that answered the probe, handed to
// Qt (WAYLAND_SOCKET) once Qt is to use it; -1 where there is none.
int WAYLANDPROBE = -1;

// Whether the peer on FD is a Wayland compositor: it answers the display's
// sync request (object 1, opcode 0, a new callback 2) with the callback's
// done event and then the display's delete_id event for the callback, both
// within the deadline. A peer that closes, answers something else or never
// answers is no compositor.
bool WAYLANDANSWERS(int FD) {
    using namespace std::chrono;
    const std::uint32_t sync[] = {1, 12u << 16 | 0u, 2};
    if (send(FD, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
        return false;
    // done: callback 2, opcode 0, a serial; delete_id: display 1, opcode 1, id 2.
    std::uint32_t answer[6] = {};
    auto *bytes = reinterpret_cast<char *>(answer);
    std::size_t got = 0;
    const auto deadline = steady_clock::now() + seconds(5);
    while (got < sizeof answer) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd waiting = {FD, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t read = recv(FD, bytes + got, sizeof answer - got, 0);
        if (read <= 0)
            return false;
        got += static_cast<std::size_t>(read);
    }
    return answer[0] == 2 && answer[1] == (12u << 16 | 0u) && answer[3] == 1 &&
           answer[4] == (12u << 16 | 1u) && answer[5] == 2;
}

// Whether a Wayland compositor serves that socket, found by a round trip as
// a client makes it, without Qt. Its connection is kept for Qt: a
// compositor that answered is the one that Qt talks to, with no second
// connection that could find it gone.
bool WAYLANDOPENS() {
    if (WAYLANDPROBE >= 0)
        return true;
    const std::string path = WAYLANDSOCKET();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        !WAYLANDANSWERS(fd)) {
        close(fd);
        return false;
    }
    WAYLANDPROBE = fd;
    return true;
}

bool SET(const char *NAME) {
    const char *value = std::getenv(NAME);
    return value != nullptr && *value != '\0';
}

// Whether Qt's platform NAME can start here: its display answers and Qt has
// its plugin (HASPLUGIN). Qt aborts the process when the platform that it is
// told to use cannot start, so a platform is taken only where it can be
// checked or needs nothing.
bool PLATFORMSTARTS(const std::string &NAME, const QTPLUGINCHECK &HASPLUGIN) {
    if (NAME == "offscreen" || NAME == "minimal")
        return HASPLUGIN(NAME);
    if (NAME == "wayland")
        return WAYLANDOPENS() && HASPLUGIN(NAME);
    if (NAME == "xcb") {
        const char *display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            return false;
        if (PROBE == nullptr)
            PROBE = CONNECTTODISPLAY();
        return PROBE != nullptr && HASPLUGIN(NAME);
    }
    return false; // eglfs, linuxfb, vnc, ...: nothing tells without Qt whether they start
}

// QT_QPA_PLATFORM set to the platform chosen, which Qt then tries alone; a
// Wayland display gets the probe's connection.
void CHOOSE(const std::string &ENTRY) {
    setenv("QT_QPA_PLATFORM", ENTRY.c_str(), 1);
    if (ENTRY.substr(0, ENTRY.find(':')) == "wayland" && WAYLANDPROBE >= 0) {
        setenv("WAYLAND_SOCKET", std::to_string(WAYLANDPROBE).c_str(), 1);
        WAYLANDPROBE = -1; // Qt's now
    }
}

} // namespace

bool QTDISPLAYAVAILABLE(std::string &WHY, const QTPLUGINCHECK &HASPLUGIN) {
    const char *platforms = std::getenv("QT_QPA_PLATFORM");
    if (platforms != nullptr && *platforms != '\0') {
        // Qt's list: platforms separated by ';', each with its options after ':'.
        const std::string list = platforms;
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string entry = list.substr(start, end - start);
            if (PLATFORMSTARTS(entry.substr(0, entry.find(':')), HASPLUGIN)) {
                CHOOSE(entry);
                return true;
            }
            start = end + 1;
        }
        if (WHY.empty())
            WHY = "no Qt platform of QT_QPA_PLATFORM=" + list + " can start here";
        return false;
    }
    // The desktop session's own kind of display first, as Qt would choose,
    // X otherwise; a kind only where the session names its display.
    const char *session = std::getenv("XDG_SESSION_TYPE");
    const bool waylandfirst = session != nullptr && std::strcmp(session, "wayland") == 0;
    for (const char *platform :
         waylandfirst ? std::array{"wayland", "xcb"} : std::array{"xcb", "wayland"}) {
        const bool wayland = std::strcmp(platform, "wayland") == 0;
        const char *variable = wayland ? "WAYLAND_DISPLAY" : "DISPLAY";
        if (!SET(variable))
            continue;
        if (PLATFORMSTARTS(platform, HASPLUGIN)) {
            CHOOSE(platform);
            WHY.clear();
            return true;
        }
        if (WHY.empty())
            WHY = std::string(wayland ? "the Wayland display " : "the display ") +
                  std::getenv(variable) + " cannot be opened";
    }
    return false;
}

void CLOSEDISPLAYPROBE() {
    if (PROBE != nullptr) {
        xcb_disconnect(PROBE);
        PROBE = nullptr;
    }
    if (WAYLANDPROBE >= 0) {
        close(WAYLANDPROBE);
        WAYLANDPROBE = -1;
    }
}
