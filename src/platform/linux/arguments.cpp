// A POSIX system hands over a ready argument vector; its bytes are taken as
// they come.
#include "commandline.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Descriptors 0, 1 and 2 open before anything else runs, the closed ones on
// /dev/null: otherwise the first file or connection opened takes a closed
// one's number, and what is meant for standard error goes into it. This file
// is always linked in, since main calls PLATFORMARGUMENTS.
__attribute__((constructor(101))) void OPENSTANDARDDESCRIPTORS() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            // The lowest free number, which is this one: those below are open.
            open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
}

} // namespace

ARGUMENTS PLATFORMARGUMENTS(int argc, char **argv) {
    ARGUMENTS arguments;
    arguments.COUNT = argc - 1;
    if (arguments.COUNT > 0 && argv[1] != nullptr)
        arguments.FIRST = argv[1];
    return arguments;
}
