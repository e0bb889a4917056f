#include "commandline.h"

#include "utf8.h"

#include <memory>

namespace {

bool ISSEPARATOR(char16_t c) {
    return c >= 1 && c <= 32;
}

} // namespace

bool NEXTTOKEN(std::u16string_view LINE, std::size_t &POS, char16_t *ROOM,
               std::u16string_view &TOKEN) {
    std::size_t i = POS;
    const std::size_t n = LINE.size();
    while (i < n && ISSEPARATOR(LINE[i]))
        ++i;
    if (i == n)
        return false;
    std::size_t length = 0;
    bool quoted = false;
    while (i < n && (quoted || !ISSEPARATOR(LINE[i]))) {
        if (LINE[i] != u'"') {
            ROOM[length++] = LINE[i++];
        } else if (i + 1 < n && LINE[i + 1] == u'"') {
            i += 2; // a pair of quotes is dropped; quoting stays as it was
        } else {
            quoted = !quoted;
            ++i;
        }
    }
    POS = i;
    TOKEN = {ROOM, length};
    return true;
}

std::size_t UTF8FROMUTF16(std::u16string_view TEXT, char *OUT) {
    char *out = OUT;
    for (std::size_t i = 0; i < TEXT.size(); ++i) {
        const char16_t c = TEXT[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < TEXT.size() && TEXT[i + 1] >= 0xDC00 &&
            TEXT[i + 1] <= 0xDFFF) {
            out =
                APPENDUTF8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (TEXT[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out = APPENDUTF8(out, 0xFFFD);
        } else {
            out = APPENDUTF8(out, c);
        }
    }
    return static_cast<std::size_t>(out - OUT);
}

ARGUMENTS ARGUMENTSFROMCOMMANDLINE(std::u16string_view LINE) {
    // A token is never longer than the line, nor its UTF-8 than 3 bytes a unit.
    const std::unique_ptr<char16_t[]> room(new char16_t[LINE.size()]);
    ARGUMENTS arguments;
    arguments.COUNT = -1;
    std::u16string_view token;
    for (std::size_t pos = 0; NEXTTOKEN(LINE, pos, room.get(), token); ++arguments.COUNT) {
        if (arguments.COUNT == 0) {
            const std::unique_ptr<char[]> utf8(new char[3 * token.size()]);
            arguments.FIRST = std::string_view(utf8.get(), UTF8FROMUTF16(token, utf8.get()));
        }
    }
    return arguments;
}
