#include "terminalbox.h"

#include "messagebox.h"
#include "terminalkeys.h"
#include "terminallocale.h"
#include "terminalmode.h"
#include "terminaltext.h"
#include "terminalwords.h"
#include "userwords.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// --- What the box shows ---

// Where the box is drawn: on the terminal that the keys come from, so that
// the user sees what the keys answer. That is standard output where it is
// that terminal; where it goes elsewhere (a file, a pipe), the process's
// controlling terminal when it is that one, as password prompts do; and
// standard output as the one way left.
int BOXOUTPUT() {
    static const int shownon = [] {
        struct stat input = {}, output = {};
        if (fstat(STDIN_FILENO, &input) != 0 ||
            (fstat(STDOUT_FILENO, &output) == 0 && S_ISCHR(output.st_mode) &&
             output.st_rdev == input.st_rdev))
            return STDOUT_FILENO;
        // The keys' terminal is the controlling one where it belongs to the
        // process's session.
        const pid_t session = tcgetsid(STDIN_FILENO);
        if (session < 0 || session != getsid(0))
            return STDOUT_FILENO;
        const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return terminal >= 0 ? terminal : STDOUT_FILENO; // open for the process's lifetime
    }();
    return shownon;
}

// The box's output shows what is written to it: it is open and not the null
// device (where a closed one may have been opened at the start).
bool OUTPUTSHOWN() {
    struct stat output;
    if (fstat(BOXOUTPUT(), &output) != 0)
        return false;
    return !(S_ISCHR(output.st_mode) && output.st_rdev == makedev(1, 3));
}

// All of TEXT on the box's output, or false (errno says why).
bool WRITTEN(std::string_view TEXT) {
    while (!TEXT.empty()) {
        const ssize_t n = write(BOXOUTPUT(), TEXT.data(), TEXT.size());
        if (n > 0)
            TEXT.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

// The terminal's width now: from the terminal, or COLUMNS, or 80.
std::size_t TERMINALWIDTH() {
    for (const int fd : {BOXOUTPUT(), STDIN_FILENO}) {
        winsize size = {};
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
    }
    if (const char *columns = std::getenv("COLUMNS")) {
        char *end = nullptr;
        const long width = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && width > 0 && width < 10000)
            return static_cast<std::size_t>(width);
    }
    return 80;
}

// TEXT with its spaces made no-break ones: a piece of the box that the
// wrapping keeps on one line where it fits on one.
std::string JOINED(std::string_view TEXT) {
    std::string joined;
    for (const char c : TEXT)
        joined += c == ' ' ? std::string_view(NOBREAKSPACE) : std::string_view(&c, 1);
    return joined;
}

// The box as the terminal shows it, wrapped to WIDTH, still in UTF-8. Caption
// before text, as MESSAGEBOX takes them everywhere. The buttons stand in the
// program's order in every language: a terminal lays out its lines left to
// right, and shows each of them as it is.
std::string PROMPT(const std::string &LPCAPTION, // NOLINT(bugprone-easily-swappable-parameters)
                   const std::string &LPTEXT, const TERMINALWORDING &WORDING,
                   const TERMINALCHARSET &CHARSET, std::size_t WIDTH) {
    const auto shown = [&](std::string_view TEXT) { return CHARSET.SHOWN(TEXT); };
    std::string box = "\n=== ";
    box.append(shown(LPCAPTION)).append(" ===\n");
    if (!WORDING.ICON.empty())
        box.append(JOINED(shown(WORDING.ICON))).append("\n");
    box.append(shown(LPTEXT)).append("\n");
    const std::vector<BUTTONWORDING> &buttons = WORDING.WORDS.BUTTONS;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string label = JOINED(shown(buttons[i].SHOWN));
        box.append(i == 0 ? "[" : "  ").append(label).append(i == 0 ? "]" : "");
    }
    box.append("   ").append(JOINED(shown(WORDING.HINT))).append(" ");
    return WRAPPED(box, WIDTH);
}

// The Russian letters, which the conversation is written in.
constexpr std::string_view RUSSIAN =
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";

// Whether the terminal lays out text written from right to left, as
// terminals built on VTE, Konsole and mlterm do, each saying so in its
// environment. Others (xterm, the Linux console) show such words reversed
// and Arabic's letters unjoined, and so do tmux and screen inside any of
// them.
bool LAYSOUTRIGHTTOLEFT() {
    const auto set = [](const char *NAME) {
        const char *value = std::getenv(NAME);
        return value != nullptr && *value != '\0';
    };
    if (set("TMUX") || set("STY"))
        return false;
    return set("VTE_VERSION") || set("KONSOLE_VERSION") || set("MLTERM");
}

// The words of the user's language where the terminal's charset has them
// all, and where it lays out their direction; English otherwise: the box's
// letters have to be typed and read there, and a box speaks one language. A
// charset without Cyrillic shows the conversation in Latin letters, as
// iconv transliterates it; said once, before the first box.
const BOXWORDS &WORDSWRITTEN(const TERMINALCHARSET &CHARSET, const std::string &NAME) {
    if (!CHARSET.WRITES(RUSSIAN))
        std::fprintf(stderr,
                     "boltomozg: the terminal's charset %s has no Russian letters: the "
                     "conversation is shown in Latin letters\n",
                     NAME.c_str());
    const BOXWORDS &spoken = USERWORDS();
    const bool readable = !spoken.RIGHTTOLEFT || LAYSOUTRIGHTTOLEFT();
    return readable && CHARSET.WRITES(EVERYWORD(spoken)) ? spoken : WORDSOF("en");
}

// Never silent: a box that cannot be drawn is said once, on standard error.
void UNWRITABLE() {
    static bool said = false;
    if (said)
        return;
    said = true;
    const char *why = std::strerror(errno);
    std::fprintf(stderr, "boltomozg: no box can be shown: %s cannot be written: %s\n",
                 isatty(BOXOUTPUT()) ? "the terminal" : "standard output", why);
}

} // namespace

bool TERMINALAVAILABLE() {
    return isatty(STDIN_FILENO) && OUTPUTSHOWN();
}

std::int32_t TERMINALMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                                std::uint32_t UTYPE) {
    if (!TERMINALAVAILABLE())
        return 0;
    static const std::string codeset = TERMINALCODESET();
    static const TERMINALCHARSET charset(codeset);
    static const BOXWORDS &language = WORDSWRITTEN(charset, codeset);
    const TERMINALWORDING wording = TERMINALWORDINGOF(language, UTYPE);
    if (wording.WORDS.BUTTONS.empty())
        return 0;
    const auto say = [&](std::string_view TEXT) { return WRITTEN(charset.ENCODED(TEXT)); };
    // Where the cursor stands after the box, and the width it was drawn to.
    // A box that cannot be drawn is said on standard error.
    std::size_t column = 0, drawnwidth = 0;
    const auto draw = [&] {
        drawnwidth = TERMINALWIDTH();
        const std::string box = PROMPT(LPCAPTION, LPTEXT, wording, charset, drawnwidth);
        column = TEXTWIDTH(std::string_view(box).substr(box.rfind('\n') + 1));
        if (say(box))
            return true;
        UNWRITABLE();
        return false;
    };
    KEYREADER reader(TERMINALBYTE, charset.DECODER());
    RAWKEYS keys(BOXOUTPUT());
    if (!keys.ACTIVE())
        return 0;
    // Keys pressed before the box was there answer nothing.
    DISCARDTYPED();
    if (!draw())
        return 0;
    for (;;) {
        if (REDRAWWANTED()) {
            reader.DISCARD();
            if (!draw())
                return 0;
        }
        const KEY key = reader.NEXT();
        switch (key.KIND) {
        case KEYKIND::INTERRUPTED:
        case KEYKIND::REPORT:
            continue;
        case KEYKIND::END:
            say("\n");
            return 0;
        case KEYKIND::REDRAW:
            if (!draw())
                return 0;
            continue;
        default:
            break;
        }
        if (const BUTTONWORDING *button = PRESSEDBY(key, wording.WORDS)) {
            // The answer after the hint where it fits, on a line of its own
            // otherwise: the terminal would break it anywhere.
            const std::string echo = "-> " + button->SHOWN;
            const bool fits = column + TEXTWIDTH(charset.SHOWN(echo)) <= drawnwidth;
            say((fits ? "" : "\n") + echo + "\n");
            return button->RESULT;
        }
        say("\a"); // a key that presses nothing
    }
}
