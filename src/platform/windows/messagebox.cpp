// The Windows message box: UTF-8 texts become UTF-16 for MessageBoxW, so
// that the Cyrillic texts show whatever the system's ANSI code page is.
#include "messagebox.h"
#include "utf16.h"

// The seam's values, taken before <windows.h> turns the same names into its
// macros (which is why messagebox.h must come first): the style word and the
// result pass between the program and MessageBoxW unchanged, so the SDK's
// values must be the same, as the checks below <windows.h> make sure.
namespace SEAM {
constexpr std::uint32_t STYLES[] = {
    MB_OK,       MB_OKCANCEL,     MB_ABORTRETRYIGNORE, MB_YESNO,           MB_TYPEMASK,
    MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION,  MB_ICONINFORMATION, MB_ICONMASK};
constexpr std::int32_t RESULTS[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO};
} // namespace SEAM

#include <windows.h>

static_assert(SEAM::STYLES[0] == MB_OK && SEAM::STYLES[1] == MB_OKCANCEL &&
              SEAM::STYLES[2] == MB_ABORTRETRYIGNORE && SEAM::STYLES[3] == MB_YESNO &&
              SEAM::STYLES[4] == MB_TYPEMASK && SEAM::STYLES[5] == MB_ICONSTOP &&
              SEAM::STYLES[6] == MB_ICONQUESTION && SEAM::STYLES[7] == MB_ICONEXCLAMATION &&
              SEAM::STYLES[8] == MB_ICONINFORMATION && SEAM::STYLES[9] == MB_ICONMASK);
static_assert(SEAM::RESULTS[0] == IDOK && SEAM::RESULTS[1] == IDCANCEL &&
              SEAM::RESULTS[2] == IDABORT && SEAM::RESULTS[3] == IDRETRY &&
              SEAM::RESULTS[4] == IDIGNORE && SEAM::RESULTS[5] == IDYES &&
              SEAM::RESULTS[6] == IDNO);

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
