// The command line: how one UTF-16 string splits into arguments, and the
// arguments that the program looks at.
#pragma once

#include "utf8string.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The rules for splitting: separators are the codes 1 to 32 outside quotes; a
// double quote toggles quoting, a pair of them is dropped, and the backslash
// is an ordinary character. Reads the token that starts at or after POS into
// ROOM, which has room for the rest of LINE, sets TOKEN to it and moves POS
// past it; false when no token is left.
bool NEXTTOKEN(std::u16string_view LINE, std::size_t &POS, char16_t *ROOM,
               std::u16string_view &TOKEN);

// UTF-16 to UTF-8 into OUT, which has room for 3 bytes a code unit; gives the
// bytes written. An unpaired surrogate becomes U+FFFD.
std::size_t UTF8FROMUTF16(std::u16string_view TEXT, char *OUT);

// Every token of a command line, the program's name first.
inline std::vector<std::u16string> SPLITCOMMANDLINE(std::u16string_view LINE) {
    std::vector<std::u16string> tokens;
    std::u16string room(LINE.size(), u'\0');
    std::u16string_view token;
    for (std::size_t pos = 0; NEXTTOKEN(LINE, pos, room.data(), token);)
        tokens.emplace_back(token);
    return tokens;
}

inline std::string UTF8FROMUTF16(std::u16string_view TEXT) {
    std::string out(3 * TEXT.size(), '\0');
    out.resize(UTF8FROMUTF16(TEXT, out.data()));
    return out;
}

struct ARGUMENTS {
    int COUNT = 0;    // arguments after the program's name; 0 or less: none
    UTF8STRING FIRST; // argument 1 as UTF-8, when COUNT > 0
};

// Arguments 1.. of a split command line, the first as UTF-8.
ARGUMENTS ARGUMENTSFROMCOMMANDLINE(std::u16string_view LINE);

// What the platform hands this process: on Windows its UTF-16 command line,
// elsewhere the argument vector as its bytes come.
ARGUMENTS PLATFORMARGUMENTS(int argc, char **argv);
