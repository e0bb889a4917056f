// Process entry: the platform's arguments, the main routine, the exit code.
#include "commandline.h"
#include "program.h"
#include "runtime.h"

int main(int argc, char **argv) {
    return RUNTIME([&] { PROGRAMMAIN(PLATFORMARGUMENTS(argc, argv)); });
}
