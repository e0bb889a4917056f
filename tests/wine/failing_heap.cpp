// The heap of a copy of Boltomozg.exe that runs out of memory on purpose, for
// the test of the program's own failure report (out_of_memory.py). The copy is
// linked from the program's objects with this file in place of heap.cpp: it
// grants as many blocks as BOLTOMOZG_BLOCKS says, then none. The shipped
// program reads no such variable.
#include "heap.h"

#include <windows.h>

#include <cstdlib>

namespace {
bool READ = false; // BOLTOMOZG_BLOCKS
unsigned long BLOCKSLEFT = 0;
} // namespace

void *HEAPBLOCK(std::size_t BYTES) {
    if (!READ) {
        const char *blocks = std::getenv("BOLTOMOZG_BLOCKS");
        BLOCKSLEFT = blocks != nullptr ? std::strtoul(blocks, nullptr, 10) : 0;
        READ = true;
    }
    if (BLOCKSLEFT == 0)
        return nullptr;
    --BLOCKSLEFT;
    return HeapAlloc(GetProcessHeap(), 0, BYTES);
}
