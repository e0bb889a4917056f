#include "terminalmode.h"

#include "endingsignals.h"
#include "terminalkeys.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The mode before the box, put back on every way out, and the box's own:
// keys one by one, not echoed; Ctrl+C and Ctrl+Z still make their signals.
termios SAVEDMODE;
termios RAWMODE;
volatile std::sig_atomic_t BOXUP = 0;     // a box waits for keys: its mode is wanted
volatile std::sig_atomic_t RAWMODEON = 0; // the terminal is in RAWMODE
volatile std::sig_atomic_t REDRAWASKED = 0;
volatile std::sig_atomic_t SHOWNON = STDOUT_FILENO; // where the box is drawn

void RESTOREMODE() {
    if (RAWMODEON) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SAVEDMODE);
        RAWMODEON = 0;
    }
}

void SETRAWMODE() {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &RAWMODE) == 0)
        RAWMODEON = 1;
}

// The process must not end with the terminal in the box's mode: every
// signal that ends it is handled (endingsignals.h).
struct sigaction PREVIOUS[NSIG];
bool HANDLED[NSIG];

extern "C" void ONFATAL(int SIGNAL, siginfo_t *INFO, void *) {
    const int saved = errno;
    RESTOREMODE();
    // The keyboard's own ends (Ctrl+C, Ctrl+\): the shell's prompt comes
    // next, on a line of its own rather than after the hint.
    if (SIGNAL == SIGINT || SIGNAL == SIGQUIT) {
        const char newline = '\n';
        [[maybe_unused]] const ssize_t written = write(SHOWNON, &newline, 1);
    }
    sigaction(SIGNAL, &PREVIOUS[SIGNAL], nullptr);
    // A fault of the program's own comes again when its instruction runs
    // again, once this returns; a signal sent is sent again. Either way the
    // action from before the box takes it.
    if (!OWNFAULT(SIGNAL, INFO))
        raise(SIGNAL);
    errno = saved;
}

// Back from a stop: the box's mode again, and the box drawn again; what was
// typed meanwhile went to the shell or is left over, for no box.
void CONTINUED() {
    SETRAWMODE();
    DISCARDTYPED();
    REDRAWASKED = 1;
}

// Ctrl+Z: the terminal put back, then the stop itself.
extern "C" void ONSTOP(int, siginfo_t *, void *) {
    const int saved = errno;
    RESTOREMODE();
    struct sigaction stop = {}, ours;
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP); // stopped here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    // SIGCONT, blocked here, tells a stop from one that the system dropped
    // (where no job control shell is above the process group).
    sigset_t pending;
    if (BOXUP) {
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
            CONTINUED();
            // Done: the pending SIGCONT is discarded (as ignoring it does),
            // so that it cannot stand for a later one.
            struct sigaction ignore = {}, continued;
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGCONT, &ignore, &continued);
            sigaction(SIGCONT, &continued, nullptr);
        } else {
            SETRAWMODE();
        }
    }
    errno = saved;
}

// Continued after any stop (SIGSTOP too).
extern "C" void ONCONTINUE(int, siginfo_t *, void *) {
    const int saved = errno;
    if (BOXUP)
        CONTINUED();
    errno = saved;
}

// The mask to wait for keys with. SIGCONT is blocked everywhere else while a
// box is up: its handler runs only in the wait, which it ends, so that a
// redraw is never missed between a look at REDRAWWANTED() and the wait.
sigset_t WAITMASK;
sigset_t MASKBEFORE;

// A handler for SIGNAL, unless it was ignored before: a run under nohup
// keeps ignoring SIGHUP. No SA_RESTART: a signal ends the wait for a key.
void HANDLE(int SIGNAL, void (*HANDLER)(int, siginfo_t *, void *)) {
    struct sigaction action = {};
    action.sa_sigaction = HANDLER;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGCONT);
    struct sigaction &previous = PREVIOUS[SIGNAL];
    if (sigaction(SIGNAL, nullptr, &previous) != 0 ||
        ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN))
        return;
    HANDLED[SIGNAL] = sigaction(SIGNAL, &action, nullptr) == 0;
}

// The terminal and the signals as they were before the box.
void PUTBACK() {
    BOXUP = 0;
    RESTOREMODE();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (HANDLED[signal])
            sigaction(signal, &PREVIOUS[signal], nullptr);
        HANDLED[signal] = false;
    }
    sigprocmask(SIG_SETMASK, &MASKBEFORE, nullptr);
}

} // namespace

RAWKEYS::RAWKEYS(int SHOWNONFD) {
    if (tcgetattr(STDIN_FILENO, &SAVEDMODE) != 0)
        return;
    RAWMODE = SAVEDMODE;
    RAWMODE.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Reads never wait (ppoll does): input that a stop discarded after
    // ppoll saw it must not block the read.
    RAWMODE.c_cc[VMIN] = 0;
    RAWMODE.c_cc[VTIME] = 0;
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    sigprocmask(SIG_BLOCK, &cont, &MASKBEFORE);
    WAITMASK = MASKBEFORE;
    sigdelset(&WAITMASK, SIGCONT);
    for (const int signal : ENDINGSIGNALS())
        HANDLE(signal, ONFATAL);
    HANDLE(SIGTSTP, ONSTOP);
    HANDLE(SIGCONT, ONCONTINUE);
    SHOWNON = SHOWNONFD;
    BOXUP = 1;
    REDRAWASKED = 0;
    SETRAWMODE();
    active = RAWMODEON;
    if (!active)
        PUTBACK();
}

RAWKEYS::~RAWKEYS() {
    if (active)
        PUTBACK();
}

// The keys that the terminal holds for the box, read and dropped, in the
// box's mode, where a read never waits. Not tcflush: that also drops what
// the terminal has not yet taken in, Ctrl+C among them, whose signal would
// then never come.
void DISCARDTYPED() {
    char bytes[256];
    while (RAWMODEON && read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
    }
}

bool REDRAWWANTED() {
    if (REDRAWASKED == 0)
        return false;
    REDRAWASKED = 0;
    return true;
}

// One byte of standard input, as KEYREADER takes it.
int TERMINALBYTE(int MILLISECONDS) {
    const timespec limit = {MILLISECONDS / 1000, MILLISECONDS % 1000 * 1000000L};
    for (;;) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        const int ready = ppoll(&input, 1, MILLISECONDS < 0 ? nullptr : &limit, &WAITMASK);
        if (ready == 0)
            return BYTENONE;
        if (ready < 0 && errno != EINTR)
            return BYTEEND;
        unsigned char byte = 0;
        const ssize_t n = ready > 0 ? read(STDIN_FILENO, &byte, 1) : -1;
        if (n == 1)
            return byte;
        if (n < 0 && errno != EINTR)
            return BYTEEND;
        if (n == 0 && (input.revents & (POLLHUP | POLLERR)) != 0)
            return BYTEEND; // hung up
        // A signal, or input discarded by a stop: a wait for a key ends for
        // a look at REDRAWWANTED(); the rest of a key is waited for again.
        if (MILLISECONDS < 0)
            return BYTEINTERRUPTED;
    }
}
