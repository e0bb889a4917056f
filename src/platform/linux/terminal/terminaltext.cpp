#include "terminaltext.h"

#include "utf8.h"

#include <algorithm>
#include <iterator>

namespace {

struct RANGE {
    char32_t FIRST;
    char32_t LAST;
};

// Wide: Hangul, the CJK blocks, fullwidth forms and the emoji blocks.
constexpr RANGE WIDE[] = {
    {0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

// No width: combining marks (Cyrillic ones included) and invisible format
// characters.
constexpr RANGE NARROWEST[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

template <std::size_t N> bool IN(const RANGE (&RANGES)[N], char32_t CHARACTER) {
    const RANGE *range = std::lower_bound(std::begin(RANGES), std::end(RANGES), CHARACTER,
                                          [](const RANGE &R, char32_t C) { return R.LAST < C; });
    return range != std::end(RANGES) && range->FIRST <= CHARACTER;
}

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
    if (CHARACTER < 0x20 || (CHARACTER >= 0x7F && CHARACTER < 0xA0) || IN(NARROWEST, CHARACTER))
        return 0;
    return IN(WIDE, CHARACTER) ? 2 : 1;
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
