// The tag of the table that the Linux program's boxes speak for the user's
// settings in its environment, as both of its boxes choose it.
#include "userwords.h"

#include <cstdio>

int main() {
    const BOXWORDS &words = USERWORDS();
    std::printf("%.*s\n", static_cast<int>(words.TAG.size()), words.TAG.data());
    return 0;
}
