#include "commandline.h"

namespace {

bool ISSEPARATOR(char16_t c) {
    return c >= 1 && c <= 32;
}

void APPENDUTF8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::vector<std::u16string> SPLITCOMMANDLINE(std::u16string_view LINE) {
    std::vector<std::u16string> tokens;
    std::size_t i = 0;
    const std::size_t n = LINE.size();
    for (;;) {
        while (i < n && ISSEPARATOR(LINE[i]))
            ++i;
        if (i == n)
            return tokens;
        std::u16string token;
        bool quoted = false;
        while (i < n && (quoted || !ISSEPARATOR(LINE[i]))) {
            if (LINE[i] != u'"') {
                token += LINE[i++];
            } else if (i + 1 < n && LINE[i + 1] == u'"') {
                i += 2; // a pair of quotes is dropped; quoting stays as it was
            } else {
                quoted = !quoted;
                ++i;
            }
        }
        tokens.push_back(std::move(token));
    }
}

std::string UTF8FROMUTF16(std::u16string_view TEXT) {
    std::string out;
    out.reserve(TEXT.size());
    for (std::size_t i = 0; i < TEXT.size(); ++i) {
        const char16_t c = TEXT[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < TEXT.size() && TEXT[i + 1] >= 0xDC00 &&
            TEXT[i + 1] <= 0xDFFF) {
            APPENDUTF8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (TEXT[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            APPENDUTF8(out, 0xFFFD);
        } else {
            APPENDUTF8(out, c);
        }
    }
    return out;
}

ARGUMENTS ARGUMENTSFROMCOMMANDLINE(std::u16string_view LINE) {
    const std::vector<std::u16string> tokens = SPLITCOMMANDLINE(LINE);
    ARGUMENTS arguments;
    arguments.COUNT = static_cast<int>(tokens.size()) - 1;
    if (arguments.COUNT > 0)
        arguments.FIRST = UTF8FROMUTF16(tokens[1]);
    return arguments;
}
