// The Windows message box: UTF-8 texts become UTF-16 for MessageBoxW, so
// that the Cyrillic texts show whatever the system's ANSI code page is.
#include "messagebox.h"
#include "utf16.h"

// The seam's values, taken before <windows.h> turns the same names into its
// macros (which is why messagebox.h must come first): the style word and the
// result pass between the program and MessageBoxW unchanged, so the SDK's
// values must be the same, as the checks below <windows.h> make sure. Every
// constant of messagebox.h, its button sets' among them, is in
// boxconstants.inc, one BOXCONSTANT(NAME) a line (made by
// src/words/boxmodel.py from the header).
#define BOXCONSTANT(NAME) constexpr auto SEAM_##NAME = (NAME);
#include "boxconstants.inc"
#undef BOXCONSTANT

#include <windows.h>

// The seam's value by its pasted name, which no macro expands; the SDK's by
// its macro.
#define BOXCONSTANT(NAME) static_assert(SEAM_##NAME == (NAME), #NAME " is not the SDK's value");
#include "boxconstants.inc"
#undef BOXCONSTANT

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
