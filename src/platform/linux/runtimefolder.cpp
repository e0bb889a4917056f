#include "runtimefolder.h"

#include "endingsignals.h"

#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What Qt takes as it is: a folder of the user's, open to the user alone.
bool USABLE(const std::string &FOLDER) {
    struct stat status = {};
    return !FOLDER.empty() && stat(FOLDER.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 07777) == 0700;
}

std::string VARIABLE(const char *NAME) {
    const char *value = std::getenv(NAME);
    return value != nullptr ? value : "";
}

// TMPDIR where a folder can be made there: an absolute path to a folder that
// the user may write to; /tmp otherwise (missing, relative, a file, closed).
std::string TEMPORARY() {
    std::string temporary = VARIABLE("TMPDIR");
    while (temporary.size() > 1 && temporary.back() == '/')
        temporary.pop_back();
    struct stat status = {};
    const bool usable = !temporary.empty() && temporary.front() == '/' &&
                        stat(temporary.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
                        access(temporary.c_str(), W_OK | X_OK) == 0;
    return usable ? temporary : "/tmp";
}

// The one Qt makes when it has none: "runtime-" and the user's name, in the
// temporary folder.
std::string QTSOWN() {
    const passwd *user = getpwuid(geteuid());
    return TEMPORARY() + "/runtime-" + (user != nullptr ? user->pw_name : "");
}

// The folder made for the run, there while MADEIT says so.
char MADE[4096] = {};
volatile std::sig_atomic_t MADEIT = 0;

// The folder removed, then the signal's own action: a fault comes again
// when the handler returns, a signal sent is sent again (held until then).
extern "C" void ONENDING(int SIGNAL, siginfo_t *INFO, void *) {
    REMOVEQTRUNTIMEFOLDER();
    signal(SIGNAL, SIG_DFL);
    if (!OWNFAULT(SIGNAL, INFO))
        raise(SIGNAL);
}

void REMOVEDWITHTHERUN() {
    std::atexit(REMOVEQTRUNTIMEFOLDER);
    struct sigaction action = {};
    action.sa_sigaction = ONENDING;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int signal : ENDINGSIGNALS()) {
        struct sigaction previous = {};
        // A signal ignored before stays ignored (nohup).
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
            sigaction(signal, &action, nullptr);
    }
}

} // namespace

void GIVEQTARUNTIMEFOLDER() {
    if (USABLE(VARIABLE("XDG_RUNTIME_DIR")))
        return;
    for (const std::string &folder :
         {"/run/user/" + std::to_string(geteuid()), QTSOWN(), VARIABLE("HOME")}) {
        if (USABLE(folder)) {
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            return;
        }
    }
    const std::string pattern = TEMPORARY() + "/boltomozg-XXXXXX";
    if (pattern.size() >= sizeof MADE)
        return; // Qt makes its own, as it would without the program's help
    pattern.copy(MADE, pattern.size());
    REMOVEDWITHTHERUN();
    // Made and noted with the signals held, so that none comes between.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : ENDINGSIGNALS())
        sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
    MADEIT = mkdtemp(MADE) != nullptr;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (MADEIT)
        setenv("XDG_RUNTIME_DIR", MADE, 1);
}

void REMOVEQTRUNTIMEFOLDER() {
    if (MADEIT && rmdir(MADE) == 0)
        MADEIT = 0;
}
