#include "terminaltext.h"

#include "utf8.h"

#include <clocale>
#include <cwchar>

namespace {

// One line of text, wrapped, added to OUT.
class LINEWRAP {
  public:
    LINEWRAP(std::size_t WIDTH, std::string &OUT) : width(WIDTH), out(OUT) {}

    void LINE(std::string_view LINE) {
        std::size_t at = 0;
        while (at < LINE.size()) {
            const std::size_t wordstart = LINE.find_first_not_of(' ', at);
            if (wordstart == std::string_view::npos) {
                // Spaces at the end, where the cursor waits: as many as the
                // line has room for, or the terminal would wrap them.
                out.append(std::min(LINE.size() - at, width - std::min(used, width)), ' ');
                return;
            }
            const std::size_t wordend = std::min(LINE.find(' ', wordstart), LINE.size());
            const std::string_view joined = LINE.substr(wordstart, wordend - wordstart);
            if (TEXTWIDTH(joined) <= width)
                WORD(wordstart - at, joined);
            else
                APART(wordstart - at, joined);
            at = wordend;
        }
    }

  private:
    // Words joined by no-break spaces, too wide for a line: each its own.
    void APART(std::size_t SPACES, std::string_view JOINED) {
        for (;;) {
            const std::size_t end = std::min(JOINED.find(NOBREAKSPACE), JOINED.size());
            WORD(SPACES, JOINED.substr(0, end));
            if (end == JOINED.size())
                return;
            JOINED.remove_prefix(end + NOBREAKSPACE.size());
            SPACES = 1;
        }
    }

    // A word after SPACES, on this line where it fits, else on the next.
    void WORD(std::size_t SPACES, std::string_view TEXT) {
        const std::size_t columns = TEXTWIDTH(TEXT);
        if (!linestart && used + SPACES + columns > width) {
            out += '\n';
            used = 0;
        } else {
            out.append(SPACES, ' ');
            used += SPACES;
        }
        for (std::size_t at = 0; at < TEXT.size();) {
            const std::size_t glue = std::min(TEXT.find(NOBREAKSPACE, at), TEXT.size());
            out.append(TEXT.substr(at, glue - at));
            if (glue == TEXT.size())
                break;
            out += ' ';
            at = glue + NOBREAKSPACE.size();
        }
        used += columns;
        linestart = false;
    }

    std::size_t width;
    std::string &out;
    std::size_t used = 0;
    bool linestart = true;
};

} // namespace

std::size_t CHARACTERWIDTH(char32_t CHARACTER) {
    // The C library's widths, which terminals count by: in a UTF-8 locale
    // of their own (C.UTF-8, which glibc always has), whatever the
    // process's locale is. A control character takes none.
    static const locale_t utf8 =
        newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr))
        return CHARACTER < 0x20 || (CHARACTER >= 0x7F && CHARACTER < 0xA0) ? 0 : 1;
    const locale_t before = uselocale(utf8);
    const int columns = wcwidth(static_cast<wchar_t>(CHARACTER));
    uselocale(before);
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

std::size_t TEXTWIDTH(std::string_view TEXT) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < TEXT.size();)
        width += CHARACTERWIDTH(NEXTCHARACTER(TEXT, at));
    return width;
}

std::string WRAPPED(std::string_view TEXT, std::size_t WIDTH) {
    std::string wrapped;
    for (std::size_t start = 0;;) {
        const std::size_t end = TEXT.find('\n', start);
        LINEWRAP(WIDTH, wrapped)
            .LINE(TEXT.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return wrapped;
        wrapped += '\n';
        start = end + 1;
    }
}
