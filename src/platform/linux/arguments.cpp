// A POSIX system hands over a ready argument vector; its bytes are taken as
// they come.
#include "commandline.h"

ARGUMENTS PLATFORMARGUMENTS(int argc, char **argv) {
    ARGUMENTS arguments;
    arguments.COUNT = argc - 1;
    if (arguments.COUNT > 0 && argv[1] != nullptr)
        arguments.FIRST = argv[1];
    return arguments;
}
