// Where the Windows program's memory comes from.
#pragma once

#include <cstddef>

// A block of BYTES bytes of the process heap (HeapFree gives it back), or null
// when there is no memory for it.
void *HEAPBLOCK(std::size_t BYTES);
