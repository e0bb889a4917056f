// The Windows message box: UTF-8 texts become UTF-16 for MessageBoxW, so
// that the Cyrillic texts show whatever the system's ANSI code page is.
#include "messagebox.h"
#include "utf16.h"

#include <windows.h>

std::int32_t MESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                        std::uint32_t UTYPE) {
    const std::wstring caption = WIDEFROMUTF8(LPCAPTION);
    const std::wstring text = WIDEFROMUTF8(LPTEXT);
    // c_str() of an empty string is a pointer to an empty string, never null:
    // a null caption would make the platform show its default title.
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), UTYPE);
}
