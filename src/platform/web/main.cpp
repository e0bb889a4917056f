// The browser's process entry: the platform's arguments, the main routine,
// the exit code. It ends through exit(): once a box has been awaited,
// nobody is left to take the value that main returns.
#include "commandline.h"
#include "program.h"
#include "runtime.h"

#include <cstdlib>

int main(int argc, char **argv) {
    std::exit(RUNTIME([&] { PROGRAMMAIN(PLATFORMARGUMENTS(argc, argv)); }));
}
