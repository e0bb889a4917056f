// Windows hands the program one UTF-16 command line. The C run-time's argv
// splits it by other rules for quotes and backslashes, so it is not used.
#include "commandline.h"

#include <windows.h>

ARGUMENTS PLATFORMARGUMENTS(int, char **) {
    const wchar_t *line = GetCommandLineW();
    std::u16string copy;
    if (line != nullptr)
        copy.assign(line, line + lstrlenW(line));
    return ARGUMENTSFROMCOMMANDLINE(copy);
}
