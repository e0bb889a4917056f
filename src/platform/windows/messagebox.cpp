// The Windows message box: UTF-8 texts become UTF-16 for MessageBoxW, so
// that the Cyrillic texts show whatever the system's ANSI code page is.
#include "messagebox.h"
#include "utf16.h"

#include <windows.h>

#include <memory>
#include <string_view>

namespace {

std::unique_ptr<wchar_t[]> WIDE(std::string_view TEXT) {
    std::unique_ptr<wchar_t[]> wide(new wchar_t[TEXT.size() + 1]);
    WIDEFROMUTF8(TEXT, wide.get());
    return wide;
}

} // namespace

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    // An empty caption stays an empty string, never null: a null caption
    // would make the platform show its default title.
    return MessageBoxW(nullptr, WIDE(LPTEXT).get(), WIDE(LPCAPTION).get(), UTYPE);
}
