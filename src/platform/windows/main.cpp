// Process entry of the Windows program, in place of a C run-time's start-up:
// the program's static objects made, the arguments, the main routine, the
// static objects' finalizers, exit code 0. It is built without C++
// exceptions: nothing in it throws, and memory running out ends the process
// from operator new (memory.cpp), so no run-time has to catch a failure
// around the main routine.
#include "commandline.h"
#include "program.h"

#include <windows.h>

// The linker's list of the program's constructors: -1, their addresses, 0.
// The name is the linker's, reserved as it is.
extern "C" void (*__CTOR_LIST__[])(); // NOLINT(bugprone-reserved-identifier)

namespace {

// The finalizers that the static objects register (PARAMSTR1's), run at the
// end in the reverse order.
void (*FINALIZERS[8])();
int FINALIZERCOUNT = 0;

void MAKESTATICOBJECTS() {
    int last = 1;
    while (__CTOR_LIST__[last] != nullptr)
        ++last;
    // As the compiler orders them: from the end of the list.
    while (--last > 0)
        __CTOR_LIST__[last]();
}

void FINALIZESTATICOBJECTS() {
    while (FINALIZERCOUNT > 0)
        FINALIZERS[--FINALIZERCOUNT]();
}

} // namespace

// What the compiler calls to have a static object's destructor run at the end.
extern "C" int atexit(void (*FINALIZER)()) {
    if (FINALIZERCOUNT == sizeof FINALIZERS / sizeof FINALIZERS[0])
        return -1;
    FINALIZERS[FINALIZERCOUNT++] = FINALIZER;
    return 0;
}

// Windows calls the entry with the stack aligned to 4 bytes only.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void BOLTOMOZGSTART() {
    MAKESTATICOBJECTS();
    PROGRAMMAIN(PLATFORMARGUMENTS(0, nullptr));
    FINALIZESTATICOBJECTS();
    ExitProcess(0);
}
