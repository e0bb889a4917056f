// The Windows program's operator new and delete. The program is built without
// C++ exceptions, so memory running out cannot be thrown to a run-time that
// reports it: it is reported here, where it runs out, with the report that the
// run-time gives, and the process ends with 217 before anything else is shown.
#include "heap.h"
#include "runtime.h"
#include "utf16.h"

#include <windows.h>

#include <new>

namespace {

[[noreturn]] void OUTOFMEMORY(const void *ADDRESS) {
    // The report needs no memory: it is made on the stack, and widened there.
    char report[128];
    const std::size_t length =
        FAILUREREPORT(report, sizeof report, "EOutOfMemory", "Out of memory", ADDRESS);
    wchar_t wide[sizeof report];
    WIDEFROMUTF8({report, length < sizeof report ? length : sizeof report - 1}, wide);
    MessageBoxW(nullptr, wide, L"Error", MB_OK);
    ExitProcess(EXITFAILURE);
}

// A block for the caller at CALLER, which the report names if there is none.
void *BLOCKFOR(std::size_t BYTES, const void *CALLER) {
    if (void *block = HEAPBLOCK(BYTES))
        return block;
    OUTOFMEMORY(CALLER);
}

void GIVEBACK(void *BLOCK) {
    if (BLOCK != nullptr)
        HeapFree(GetProcessHeap(), 0, BLOCK);
}

} // namespace

void *operator new(std::size_t BYTES) {
    return BLOCKFOR(BYTES, __builtin_extract_return_addr(__builtin_return_address(0)));
}

void *operator new[](std::size_t BYTES) {
    return BLOCKFOR(BYTES, __builtin_extract_return_addr(__builtin_return_address(0)));
}

void operator delete(void *BLOCK) noexcept {
    GIVEBACK(BLOCK);
}

void operator delete[](void *BLOCK) noexcept {
    GIVEBACK(BLOCK);
}

void operator delete(void *BLOCK, std::size_t) noexcept {
    GIVEBACK(BLOCK);
}

void operator delete[](void *BLOCK, std::size_t) noexcept {
    GIVEBACK(BLOCK);
}
