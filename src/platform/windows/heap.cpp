#include "heap.h"

#include <windows.h>

void *HEAPBLOCK(std::size_t BYTES) {
    return HeapAlloc(GetProcessHeap(), 0, BYTES);
}
