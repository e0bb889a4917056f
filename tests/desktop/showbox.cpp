// One box through MESSAGEBOX, as the desktop tests need it: showbox CAPTION
// TEXT STYLE prints the button result.
#include "messagebox.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    const auto style = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
    std::printf("%d\n", static_cast<int>(MESSAGEBOX(argv[1], argv[2], style)));
    return 0;
}
