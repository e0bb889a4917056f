// The heap of a copy of Boltomozg.exe that runs out of memory on purpose, for
// the test of the program's own failure report (out_of_memory.py). The copy is
// linked from the program's objects with this file in place of heap.cpp: it
// grants as many blocks as BOLTOMOZG_BLOCKS says, then none. The shipped
// program reads no such variable.
#include "heap.h"

#include <windows.h>

namespace {
bool READ = false; // BOLTOMOZG_BLOCKS
unsigned long BLOCKSLEFT = 0;

// The variable's decimal number, 0 when it is not set; as the program, with
// no C run-time.
unsigned long BLOCKSGRANTED() {
    char digits[16];
    DWORD length = GetEnvironmentVariableA("BOLTOMOZG_BLOCKS", digits, sizeof digits);
    if (length >= sizeof digits)
        length = 0; // longer than any number of blocks
    unsigned long blocks = 0;
    for (DWORD i = 0; i < length && digits[i] >= '0' && digits[i] <= '9'; ++i)
        blocks = 10 * blocks + static_cast<unsigned long>(digits[i] - '0');
    return blocks;
}
} // namespace

void *HEAPBLOCK(std::size_t BYTES) {
    if (!READ) {
        BLOCKSLEFT = BLOCKSGRANTED();
        READ = true;
    }
    if (BLOCKSLEFT == 0)
        return nullptr;
    --BLOCKSLEFT;
    return HeapAlloc(GetProcessHeap(), 0, BYTES);
}
