#include "utf16.h"

#include <windows.h>

std::size_t WIDEFROMUTF8(std::string_view TEXT, wchar_t *WIDE) {
    const int size = static_cast<int>(TEXT.size());
    const int room = size + 1;
    const int written =
        size > 0 ? MultiByteToWideChar(CP_UTF8, 0, TEXT.data(), size, WIDE, room) : 0;
    const std::size_t length =
        written > 0 && written < room ? static_cast<std::size_t>(written) : 0;
    WIDE[length] = L'\0';
    return length;
}
