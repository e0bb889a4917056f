// The command line: how one UTF-16 string splits into arguments, and the
// arguments that the program looks at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every token of a command line, the program's name first. Separators are
// the codes 1 to 32 outside quotes; a double quote toggles quoting, a pair of
// them is dropped, and the backslash is an ordinary character.
std::vector<std::u16string> SPLITCOMMANDLINE(std::u16string_view LINE);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string UTF8FROMUTF16(std::u16string_view TEXT);

struct ARGUMENTS {
    int COUNT = 0;     // arguments after the program's name; 0 or less: none
    std::string FIRST; // argument 1 as UTF-8, when COUNT > 0
};

// Arguments 1.. of a split command line, the first as UTF-8.
ARGUMENTS ARGUMENTSFROMCOMMANDLINE(std::u16string_view LINE);

// What the platform hands this process: on Windows its UTF-16 command line,
// elsewhere the argument vector as its bytes come.
ARGUMENTS PLATFORMARGUMENTS(int argc, char **argv);
