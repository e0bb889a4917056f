// Process entry of the Windows program: the arguments, the main routine, exit
// code 0. It is built without C++ exceptions: nothing in it throws, and memory
// running out ends the process from operator new (memory.cpp), so no run-time
// has to catch a failure around the main routine.
#include "commandline.h"
#include "program.h"

int main(int argc, char **argv) {
    PROGRAMMAIN(PLATFORMARGUMENTS(argc, argv));
    return 0;
}
