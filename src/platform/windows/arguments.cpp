// Windows hands the program one UTF-16 command line. The C run-time's argv
// splits it by other rules for quotes and backslashes, so it is not used.
#include "commandline.h"

#include <windows.h>

#include <memory>

ARGUMENTS PLATFORMARGUMENTS(int, char **) {
    const wchar_t *line = GetCommandLineW();
    const std::size_t size = line != nullptr ? static_cast<std::size_t>(lstrlenW(line)) : 0;
    const std::unique_ptr<char16_t[]> copy(new char16_t[size]);
    for (std::size_t i = 0; i < size; ++i)
        copy[i] = static_cast<char16_t>(line[i]);
    return ARGUMENTSFROMCOMMANDLINE({copy.get(), size});
}
