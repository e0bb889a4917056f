// The byte functions that the compiler's code calls, for a program linked
// without a C library. Their loops must stay loops: the compiler would
// otherwise turn them into calls of themselves.
#include <cstddef>

#define PLAINLOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

// Their parameters are the C standard's, easily swapped or not.
PLAINLOOPS void *memcpy(void *TO, const void *FROM, // NOLINT(bugprone-easily-swappable-parameters)
                        std::size_t SIZE) {
    auto *to = static_cast<unsigned char *>(TO);
    const auto *from = static_cast<const unsigned char *>(FROM);
    while (SIZE-- > 0)
        *to++ = *from++;
    return TO;
}

PLAINLOOPS void *memmove(void *TO, const void *FROM, // NOLINT(bugprone-easily-swappable-parameters)
                         std::size_t SIZE) {
    auto *to = static_cast<unsigned char *>(TO);
    const auto *from = static_cast<const unsigned char *>(FROM);
    if (to < from) {
        while (SIZE-- > 0)
            *to++ = *from++;
    } else {
        while (SIZE-- > 0)
            to[SIZE] = from[SIZE];
    }
    return TO;
}

PLAINLOOPS void *memset(void *TO, int BYTE, // NOLINT(bugprone-easily-swappable-parameters)
                        std::size_t SIZE) {
    auto *to = static_cast<unsigned char *>(TO);
    while (SIZE-- > 0)
        *to++ = static_cast<unsigned char>(BYTE);
    return TO;
}

PLAINLOOPS int memcmp(const void *A, const void *B, // NOLINT(bugprone-easily-swappable-parameters)
                      std::size_t SIZE) {
    const auto *a = static_cast<const unsigned char *>(A);
    const auto *b = static_cast<const unsigned char *>(B);
    for (; SIZE > 0; --SIZE, ++a, ++b)
        if (*a != *b)
            return *a < *b ? -1 : 1;
    return 0;
}

PLAINLOOPS std::size_t strlen(const char *TEXT) {
    std::size_t length = 0;
    while (TEXT[length] != '\0')
        ++length;
    return length;
}
}
