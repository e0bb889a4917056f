#include "terminalbox.h"

#include "messagebox.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct BUTTON {
    const char *LABEL;
    std::int32_t RESULT;
};

const char *LABELOF(std::int32_t RESULT) {
    static const char *const labels[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return labels[RESULT];
}

std::vector<BUTTON> BUTTONSFOR(std::uint32_t UTYPE) {
    std::vector<BUTTON> buttons;
    for (const std::int32_t result : BUTTONSOF(UTYPE))
        buttons.push_back({LABELOF(result), result});
    return buttons;
}

const char *ICONOF(std::uint32_t UTYPE) {
    switch (UTYPE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return "(X) Stop";
    case MB_ICONQUESTION:
        return "(?) Question";
    case MB_ICONEXCLAMATION:
        return "(!) Warning";
    case MB_ICONINFORMATION:
        return "(i) Information";
    }
    return nullptr;
}

// The terminal's mode before the box; put back on every way out.
termios SAVEDMODE;
volatile std::sig_atomic_t RAWMODEON = 0;

const int HANDLEDSIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RESTOREMODE() {
    if (RAWMODEON) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SAVEDMODE);
        RAWMODEON = 0;
    }
}

extern "C" void ONSIGNAL(int SIGNAL) {
    RESTOREMODE();
    std::signal(SIGNAL, SIG_DFL);
    std::raise(SIGNAL);
}

// Raw keys for the time of one box: no line editing, no echo; Ctrl+C still
// interrupts, and the handlers put the terminal back before the process dies.
class RAWKEYS {
  public:
    RAWKEYS() {
        if (tcgetattr(STDIN_FILENO, &SAVEDMODE) != 0)
            return;
        termios raw = SAVEDMODE;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        struct sigaction action = {};
        action.sa_handler = ONSIGNAL;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(HANDLEDSIGNALS); ++i)
            sigaction(HANDLEDSIGNALS[i], &action, &previous[i]);
        RAWMODEON = 1;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
            RESTOREMODE();
        active = RAWMODEON;
    }
    ~RAWKEYS() {
        if (!active)
            return;
        RESTOREMODE();
        for (std::size_t i = 0; i < std::size(HANDLEDSIGNALS); ++i)
            sigaction(HANDLEDSIGNALS[i], &previous[i], nullptr);
    }
    RAWKEYS(const RAWKEYS &) = delete;
    RAWKEYS &operator=(const RAWKEYS &) = delete;

    bool ACTIVE() const { return active; }

  private:
    bool active = false;
    struct sigaction previous[std::size(HANDLEDSIGNALS)];
};

bool MOREINPUTWITHIN(int MILLISECONDS) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, MILLISECONDS) > 0;
}

int READBYTE() {
    unsigned char c = 0;
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

// One key, or -1 at the end of input. A key's escape sequence (an arrow key,
// say: Esc [ A) is swallowed whole and given as 0, so that only a lone Esc
// counts as Esc.
int READKEY() {
    static int pending = -1; // a byte read ahead after a lone Esc
    int c = pending >= 0 ? pending : READBYTE();
    pending = -1;
    if (c == 0x04)
        return -1; // Ctrl+D: the end of input, as on a line-mode terminal
    if (c != 0x1B || !MOREINPUTWITHIN(30))
        return c;
    const int next = READBYTE();
    if (next == '[') {
        // Parameters, then one final byte from @ to ~.
        for (int b = READBYTE(); b >= 0 && !(b >= 0x40 && b <= 0x7E); b = READBYTE()) {
        }
        return 0;
    }
    if (next == 'O') {
        READBYTE();
        return 0;
    }
    pending = next;
    return c;
}

void SHOW(const std::string &LPCAPTION, const std::string &LPTEXT, std::uint32_t UTYPE,
          const std::vector<BUTTON> &BUTTONS) {
    std::string box = "\n=== " + LPCAPTION + " ===\n";
    if (const char *icon = ICONOF(UTYPE))
        box += std::string(icon) + "\n";
    box += LPTEXT + "\n";
    std::string keys;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        const std::string label = BUTTONS[i].LABEL;
        box += i == 0 ? "[" + label + "]" : "  " + label;
        keys += std::string(i == 0 ? "" : ", ") + label[0] + " or " + std::to_string(i + 1);
    }
    box += "   (Enter: " + std::string(BUTTONS[0].LABEL) + "; keys: " + keys + ") ";
    std::fputs(box.c_str(), stdout);
    std::fflush(stdout);
}

// The button that KEY presses: Enter the first, Esc as ESCAPERESULTOF says, a
// button's initial letter or its number that button; none for other keys.
const BUTTON *PRESSED(int KEY, const std::vector<BUTTON> &BUTTONS, std::uint32_t UTYPE) {
    if (KEY == '\n' || KEY == '\r')
        return &BUTTONS.front();
    const std::int32_t escape = KEY == 0x1B ? ESCAPERESULTOF(UTYPE) : 0;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        const BUTTON &button = BUTTONS[i];
        if (button.RESULT == escape || std::tolower(KEY) == std::tolower(button.LABEL[0]) ||
            KEY == static_cast<int>('1' + i))
            return &button;
    }
    return nullptr;
}

} // namespace

std::int32_t TERMINALMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                                std::uint32_t UTYPE) {
    const std::vector<BUTTON> buttons = BUTTONSFOR(UTYPE);
    if (buttons.empty() || !isatty(STDIN_FILENO))
        return 0;
    RAWKEYS keys;
    if (!keys.ACTIVE())
        return 0;
    SHOW(LPCAPTION, LPTEXT, UTYPE, buttons);
    for (;;) {
        const int key = READKEY();
        if (key < 0) {
            std::fputs("\n", stdout);
            std::fflush(stdout);
            return 0;
        }
        if (const BUTTON *button = PRESSED(key, buttons, UTYPE)) {
            std::fputs((std::string("-> ") + button->LABEL + "\n").c_str(), stdout);
            std::fflush(stdout);
            return button->RESULT;
        }
    }
}
