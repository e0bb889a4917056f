#include "utf16.h"

#include <windows.h>

std::wstring WIDEFROMUTF8(const std::string &TEXT) {
    if (TEXT.empty())
        return {};
    const int size = static_cast<int>(TEXT.size());
    // First ask for the size, then convert into a buffer of exactly that size.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, TEXT.data(), size, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, TEXT.data(), size, wide.data(), needed) != needed)
        return {};
    return wide;
}
