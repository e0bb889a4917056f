#include "xconnection.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using std::chrono::steady_clock;

// --- The deadline: a timer whose signal shuts the socket down ---

// The socket that the timer shuts down, and whether it has fired. A shut
// down socket ends every wait on it: xcb's own waits, which go on through
// signals, end with the connection in error.
volatile std::sig_atomic_t WATCHED = -1;
volatile std::sig_atomic_t EXPIRED = 0;
struct sigaction ALARMBEFORE;

extern "C" void ONDEADLINE(int SIGNAL, siginfo_t *INFO, void *) {
    const int saved = errno;
    if (INFO == nullptr || INFO->si_code != SI_TIMER) {
        // A SIGALRM sent from outside: taken as it would be without the probe.
        sigaction(SIGNAL, &ALARMBEFORE, nullptr);
        raise(SIGNAL);
    } else {
        EXPIRED = 1;
        if (WATCHED >= 0)
            shutdown(WATCHED, SHUT_RDWR);
    }
    errno = saved;
}

// For its lifetime, the timer set to DEADLINE; once it fires, every socket
// given to WATCH is shut down at once.
class SOCKETDEADLINE {
  public:
    explicit SOCKETDEADLINE(steady_clock::time_point DEADLINE) {
        EXPIRED = 0;
        WATCHED = -1;
        struct sigaction action = {};
        action.sa_sigaction = ONDEADLINE;
        action.sa_flags = SA_SIGINFO; // no SA_RESTART: a connect() is ended too
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &ALARMBEFORE);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarm, &maskbefore);
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        armed = timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(DEADLINE - steady_clock::now());
        const long long nanoseconds = left.count() > 0 ? left.count() : 1;
        itimerspec when = {};
        when.it_value.tv_sec = static_cast<std::time_t>(nanoseconds / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
        armed = armed && timer_settime(timer, 0, &when, nullptr) == 0;
    }
    ~SOCKETDEADLINE() {
        WATCHED = -1;
        if (armed)
            timer_delete(timer);
        sigaction(SIGALRM, &ALARMBEFORE, nullptr);
        sigprocmask(SIG_SETMASK, &maskbefore, nullptr);
    }
    SOCKETDEADLINE(const SOCKETDEADLINE &) = delete;
    SOCKETDEADLINE &operator=(const SOCKETDEADLINE &) = delete;

    // False where no timer could be set: then nothing is tried, as nothing
    // would end a wait.
    bool ARMED() const { return armed; }
    static void WATCH(int FD) { WATCHED = FD; }
    static bool PASSED() { return EXPIRED != 0; }

  private:
    timer_t timer = {};
    bool armed = false;
    sigset_t maskbefore = {};
};

// --- The socket, as xcb would open it ---

// A socket connected to ADDRESS before the deadline, or -1.
int CONNECTED(const sockaddr *ADDRESS, socklen_t LENGTH) {
    const int fd = socket(ADDRESS->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    SOCKETDEADLINE::WATCH(fd);
    if (connect(fd, ADDRESS, LENGTH) == 0 && !SOCKETDEADLINE::PASSED())
        return fd;
    SOCKETDEADLINE::WATCH(-1);
    close(fd);
    return -1;
}

// The local display's socket: the abstract one first, then the file.
int LOCALSOCKET(int DISPLAY) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(DISPLAY);
    for (const bool abstract : {true, false}) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::size_t start = abstract ? 1 : 0; // the abstract name after a NUL
        path.copy(address.sun_path + start, path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size());
        const int fd = CONNECTED(reinterpret_cast<const sockaddr *>(&address), length);
        if (fd >= 0 || SOCKETDEADLINE::PASSED())
            return fd;
    }
    return -1;
}

// The display's TCP port on HOST, on the first of its addresses that takes
// the connection.
int TCPSOCKET(const char *HOST, int DISPLAY) {
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(HOST, std::to_string(6000 + DISPLAY).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo *address = found; address != nullptr && fd < 0;
         address = address->ai_next) {
        fd = CONNECTED(address->ai_addr, address->ai_addrlen);
        if (SOCKETDEADLINE::PASSED())
            break;
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1; // the X protocol's small requests go out at once
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// --- What libxcb says of a refusal ---

// For its lifetime, standard error goes into a pipe of its own: libxcb
// writes a refusing server's reason there itself, a line for every try,
// where the program says in one line of its own what became of the display.
class STDERRKEPT {
  public:
    STDERRKEPT() {
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
            RESTORE();
            return;
        }
    }
    ~STDERRKEPT() { RESTORE(); }
    STDERRKEPT(const STDERRKEPT &) = delete;
    STDERRKEPT &operator=(const STDERRKEPT &) = delete;

    // Whether anything was written, standard error back as it was.
    bool SAIDANYTHING() {
        char byte = 0;
        const bool said = ends[0] >= 0 && read(ends[0], &byte, 1) == 1;
        RESTORE();
        return said;
    }

  private:
    void RESTORE() {
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
            saved = -1;
        }
        for (int &end : ends) {
            if (end >= 0)
                close(end);
            end = -1;
        }
    }
    int ends[2] = {-1, -1};
    int saved = -1;
};

// --- The user's cookie for the display ---

// The address that the server's authority file names the peer of FD by: the
// host's name for a local socket or the loopback, its address otherwise.
unsigned short PEERADDRESS(int FD, std::string &ADDRESS) {
    sockaddr_storage peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(FD, reinterpret_cast<sockaddr *>(&peer), &length) == 0) {
        if (peer.ss_family == AF_INET) {
            const auto *inet = reinterpret_cast<const sockaddr_in *>(&peer);
            if ((ntohl(inet->sin_addr.s_addr) >> 24) != 127) {
                ADDRESS.assign(reinterpret_cast<const char *>(&inet->sin_addr), 4);
                return FamilyInternet;
            }
        } else if (peer.ss_family == AF_INET6) {
            const auto *inet6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
            const auto *bytes = reinterpret_cast<const char *>(&inet6->sin6_addr);
            if (IN6_IS_ADDR_V4MAPPED(&inet6->sin6_addr) && bytes[12] != 127) {
                ADDRESS.assign(bytes + 12, 4);
                return FamilyInternet;
            }
            if (!IN6_IS_ADDR_V4MAPPED(&inet6->sin6_addr) &&
                !IN6_IS_ADDR_LOOPBACK(&inet6->sin6_addr)) {
                ADDRESS.assign(bytes, 16);
                return FamilyInternet6;
            }
        }
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    ADDRESS = host;
    return FamilyLocal;
}

// The cookie that the user's authority file holds for the display of that
// NUMBER, connected on FD, or null.
Xauth *COOKIEFOR(int FD, const std::string &NUMBER) {
    std::string address;
    const unsigned short family = PEERADDRESS(FD, address);
    char kind[] = "MIT-MAGIC-COOKIE-1";
    char *kinds[] = {kind};
    const int lengths[] = {static_cast<int>(sizeof kind - 1)};
    return XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()), address.data(),
                                static_cast<unsigned short>(NUMBER.size()), NUMBER.data(), 1, kinds,
                                lengths);
}

} // namespace

XCONNECTION XCONNECTBY(steady_clock::time_point DEADLINE) {
    char *host = nullptr;
    int display = 0;
    XCONNECTION result;
    if (xcb_parse_display(nullptr, &host, &display, &result.SCREEN) == 0)
        return result;
    xcb_connection_t *connection = nullptr;
    {
        const SOCKETDEADLINE deadline(DEADLINE);
        const bool local = *host == '\0' || std::strcmp(host, "unix") == 0;
        const int fd = !deadline.ARMED() ? -1
                       : local           ? LOCALSOCKET(display)
                                         : TCPSOCKET(host, display);
        if (fd >= 0) {
            Xauth *cookie = COOKIEFOR(fd, std::to_string(display));
            xcb_auth_info_t auth = {};
            if (cookie != nullptr)
                auth = {cookie->name_length, cookie->name, cookie->data_length, cookie->data};
            // The connection owns the socket from here, whatever becomes of it.
            STDERRKEPT reason;
            connection = xcb_connect_to_fd(fd, cookie != nullptr ? &auth : nullptr);
            result.REFUSED = reason.SAIDANYTHING() && xcb_connection_has_error(connection) != 0;
            if (cookie != nullptr)
                XauDisposeAuth(cookie);
            // A request answered: the server counts the connection as a client.
            if (xcb_connection_has_error(connection) == 0)
                std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection),
                                                    nullptr));
        }
        SOCKETDEADLINE::WATCH(-1);
    }
    std::free(host);
    // Once the timer has fired, the socket may be shut down: no connection.
    if (connection != nullptr &&
        (xcb_connection_has_error(connection) != 0 || SOCKETDEADLINE::PASSED())) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    result.CONNECTION = connection;
    return result;
}
