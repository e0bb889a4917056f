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
#include <sys/stat.h>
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

// A socket connected to ADDRESS before the deadline, or -1 with errno as
// connect left it.
int CONNECTED(const sockaddr *ADDRESS, socklen_t LENGTH) {
    const int fd = socket(ADDRESS->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    SOCKETDEADLINE::WATCH(fd);
    if (connect(fd, ADDRESS, LENGTH) == 0 && !SOCKETDEADLINE::PASSED())
        return fd;
    const int error = errno;
    SOCKETDEADLINE::WATCH(-1);
    close(fd);
    errno = error;
    return -1;
}

// The display's local socket: the abstract one or the file, each of the
// name that libxcb gives it.
int LOCALSOCKET(int NUMBER, bool ABSTRACT) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(NUMBER);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::size_t start = ABSTRACT ? 1 : 0; // the abstract name after a NUL
    path.copy(address.sun_path + start, path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size());
    return CONNECTED(reinterpret_cast<const sockaddr *>(&address), length);
}

// The display's TCP port on HOST, on the first of its addresses that takes
// the connection, as libxcb finds them; none for a protocol other than TCP's.
int TCPSOCKET(const XDISPLAYNAME &NAME) {
    if (NAME.PROTOCOL && *NAME.PROTOCOL != "tcp" && *NAME.PROTOCOL != "inet" &&
        *NAME.PROTOCOL != "inet6")
        return -1;
    std::string host = NAME.HOST.empty() ? "localhost" : NAME.HOST;
    addrinfo hints = {};
    hints.ai_flags = AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // [ADDRESS] is a numeric IPv6 address.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        hints.ai_flags |= AI_NUMERICHOST;
        hints.ai_family = AF_INET6;
    }
    // The port as libxcb counts it, in 16 bits.
    const auto port = static_cast<unsigned short>(6000 + NAME.NUMBER);
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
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

// The socket that libxcb's connect opens for NAME (_xcb_open), or -1. Qt
// connects through libxcb later: a socket of any other choice would answer
// for a display that Qt does not reach, or miss one that it does.
int OPENED(const XDISPLAYNAME &NAME) {
    if (!NAME.LOCAL()) {
        // TCP to a host; a protocol other than "unix" before no host or the
        // host "unix" opens nothing at all: libxcb's local sockets refuse
        // it, and it falls back to TCP only where there is no protocol.
        return !NAME.HOST.empty() && NAME.HOST != "unix" ? TCPSOCKET(NAME) : -1;
    }
    // The abstract socket first, and the file only where no abstract one is
    // there to take the connection (not, say, where the deadline ended it).
    int fd = LOCALSOCKET(NAME.NUMBER, true);
    if (fd >= 0 || (errno != ENOENT && errno != ECONNREFUSED) || SOCKETDEADLINE::PASSED())
        return fd;
    fd = LOCALSOCKET(NAME.NUMBER, false);
    // The local display by TCP where it has no local socket, when DISPLAY
    // names neither a host nor a protocol.
    if (fd < 0 && !NAME.PROTOCOL && NAME.HOST.empty() && !SOCKETDEADLINE::PASSED())
        fd = TCPSOCKET(NAME);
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

// libXau reads the authority file to its end, whatever the file is:
// /dev/zero, /dev/urandom or any file without an end keeps it reading for
// ever, the probe and Qt after it, and opening a FIFO waits for a writer.
// So the file is read here first, without waiting. Where libXau finds no
// cookie in it (no file, one that cannot be opened, a folder, one that
// reads as empty, as /dev/null does) the display is tried without one, as
// Qt tries it; any other file must end within a limit that no authority
// file comes near: an entry takes some tens of bytes, so 1 MiB holds tens
// of thousands, and it is read in a moment.
constexpr std::size_t AUTHORITYLIMIT = std::size_t{1} << 20;

bool AUTHORITYREADABLE() {
    const char *name = XauFileName();
    if (name == nullptr)
        return true;
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat status = {};
    bool readable = false;
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        readable = true;
    } else if (!S_ISFIFO(status.st_mode)) {
        char buffer[4096];
        std::size_t total = 0;
        ssize_t got = 0;
        while (total <= AUTHORITYLIMIT && (got = read(fd, buffer, sizeof buffer)) > 0)
            total += static_cast<std::size_t>(got);
        readable = got == 0 && total <= AUTHORITYLIMIT;
    }
    close(fd);
    return readable;
}

// The address that the server's authority file names the peer of FD by, as
// libxcb names it: the host's name for a local socket or the loopback
// address itself (127.0.0.1, ::1), the address otherwise.
unsigned short PEERADDRESS(int FD, std::string &ADDRESS) {
    sockaddr_storage peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(FD, reinterpret_cast<sockaddr *>(&peer), &length) == 0) {
        const char *inet = nullptr; // an IPv4 address, or one mapped into IPv6
        if (peer.ss_family == AF_INET) {
            inet = reinterpret_cast<const char *>(
                &reinterpret_cast<const sockaddr_in *>(&peer)->sin_addr);
        } else if (peer.ss_family == AF_INET6) {
            const in6_addr &inet6 = reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_addr;
            const auto *bytes = reinterpret_cast<const char *>(&inet6);
            if (IN6_IS_ADDR_V4MAPPED(&inet6)) {
                inet = bytes + 12;
            } else if (!IN6_IS_ADDR_LOOPBACK(&inet6)) {
                ADDRESS.assign(bytes, 16);
                return FamilyInternet6;
            }
        }
        const in_addr_t loopback = htonl(INADDR_LOOPBACK);
        if (inet != nullptr && std::memcmp(inet, &loopback, 4) != 0) {
            ADDRESS.assign(inet, 4);
            return FamilyInternet;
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

// --- The server's setup ---

// Whether SETUP is a display's, looked at before any request. libxcb takes
// any setup that says success and trusts its counts: its readers go past
// the end of one that is shorter than they say, even shorter than its fixed
// part. And a maximum request length under the protocol's least, 4096
// units (0 in a broken one), makes the first request wait for ever on
// libxcb's own lock, as it asks for big requests from inside its own send;
// no deadline ends that wait.
bool SETUPSOUND(const xcb_setup_t *SETUP) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(SETUP);
    const std::size_t size = 8 + std::size_t{SETUP->length} * 4; // the length after 8 bytes
    if (size < sizeof(xcb_setup_t))
        return false;
    std::size_t at = sizeof(xcb_setup_t) + (std::size_t{SETUP->vendor_len} + 3) / 4 * 4 +
                     SETUP->pixmap_formats_len * sizeof(xcb_format_t);
    for (unsigned screen = 0; screen < SETUP->roots_len; ++screen) {
        xcb_screen_t root = {};
        if (at + sizeof root > size)
            return false;
        std::memcpy(&root, bytes + at, sizeof root);
        at += sizeof root;
        for (unsigned depth = 0; depth < root.allowed_depths_len; ++depth) {
            xcb_depth_t allowed = {};
            if (at + sizeof allowed > size)
                return false;
            std::memcpy(&allowed, bytes + at, sizeof allowed);
            at += sizeof allowed + allowed.visuals_len * sizeof(xcb_visualtype_t);
        }
    }
    return at <= size && SETUP->roots_len > 0 && SETUP->maximum_request_length >= 4096;
}

} // namespace

bool XDISPLAYNAME::LOCAL() const {
    // libxcb's local sockets take no protocol but "unix"; they are tried
    // for the host "unix", no host, or the protocol "unix" before any host.
    if (PROTOCOL)
        return *PROTOCOL == "unix";
    return HOST.empty() || HOST == "unix";
}

bool READDISPLAY(XDISPLAYNAME &NAME) {
    const char *display = std::getenv("DISPLAY");
    char *host = nullptr;
    if (display == nullptr || xcb_parse_display(display, &host, &NAME.NUMBER, &NAME.SCREEN) == 0)
        return false;
    NAME.HOST = host;
    std::free(host);
    // The parser drops the protocol, which libxcb's connect reads as what
    // comes before the last '/'.
    const char *slash = std::strrchr(display, '/');
    NAME.PROTOCOL.reset();
    if (slash != nullptr)
        NAME.PROTOCOL.emplace(display, slash);
    return true;
}

XCONNECTION XCONNECTBY(const XDISPLAYNAME &NAME, steady_clock::time_point DEADLINE) {
    XCONNECTION result;
    xcb_connection_t *connection = nullptr;
    {
        const SOCKETDEADLINE deadline(DEADLINE);
        if (!AUTHORITYREADABLE()) {
            result.FINAL = true;
            return result;
        }
        const int fd = deadline.ARMED() ? OPENED(NAME) : -1;
        if (fd >= 0) {
            Xauth *cookie = COOKIEFOR(fd, std::to_string(NAME.NUMBER));
            xcb_auth_info_t auth = {};
            if (cookie != nullptr)
                auth = {cookie->name_length, cookie->name, cookie->data_length, cookie->data};
            // The connection owns the socket from here, whatever becomes of it.
            STDERRKEPT reason;
            connection = xcb_connect_to_fd(fd, cookie != nullptr ? &auth : nullptr);
            result.FINAL = reason.SAIDANYTHING() && xcb_connection_has_error(connection) != 0;
            if (cookie != nullptr)
                XauDisposeAuth(cookie);
            // A setup that is no display's is asked nothing. Otherwise a
            // request answered: the server counts the connection as a client.
            if (xcb_connection_has_error(connection) == 0 && !SETUPSOUND(xcb_get_setup(connection)))
                result.FINAL = true;
            else if (xcb_connection_has_error(connection) == 0)
                std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection),
                                                    nullptr));
        }
        SOCKETDEADLINE::WATCH(-1);
    }
    // No connection where the setup is no display's, or once the timer has
    // fired: the socket may be shut down.
    if (connection != nullptr &&
        (result.FINAL || xcb_connection_has_error(connection) != 0 || SOCKETDEADLINE::PASSED())) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    result.CONNECTION = connection;
    return result;
}
