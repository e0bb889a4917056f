// The signals that end the process by default, for the parts of the program
// that must put something right before it ends: the terminal's mode, the
// run-time folder made for Qt.
#pragma once

#include <csignal>
#include <vector>

// Every signal whose default action ends the process, the real-time ones too.
inline std::vector<int> ENDINGSIGNALS() {
    std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                               SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                               SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                               SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        ending.push_back(signal);
    return ending;
}

// Whether SIGNAL is a fault of the process's own instruction, which comes
// again when its handler returns, rather than a signal sent, which has to be
// raised again once its own action is back.
inline bool OWNFAULT(int SIGNAL, const siginfo_t *INFO) {
    return (SIGNAL == SIGSEGV || SIGNAL == SIGBUS || SIGNAL == SIGFPE || SIGNAL == SIGILL) &&
           INFO != nullptr && INFO->si_code > 0;
}
