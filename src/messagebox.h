// Shows one standard message box and returns the button pressed.
//
// The constants keep the Windows SDK's names and values. <windows.h> makes
// macros of the same names, so a file that includes both includes this one
// first: after <windows.h> this header would not compile.
#pragma once

#include <cstdint>
#include <span>

// Style word: button set in bits 0-3, icon in bits 4-7.
constexpr std::uint32_t MB_OK = 0x00;
constexpr std::uint32_t MB_OKCANCEL = 0x01;
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr std::uint32_t MB_YESNO = 0x04;
constexpr std::uint32_t MB_TYPEMASK = 0x0F;

constexpr std::uint32_t MB_ICONSTOP = 0x10;
constexpr std::uint32_t MB_ICONQUESTION = 0x20;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
constexpr std::uint32_t MB_ICONMASK = 0xF0;

// Button results; 0 means that no box could be shown.
constexpr std::int32_t IDOK = 1;
constexpr std::int32_t IDCANCEL = 2;
constexpr std::int32_t IDABORT = 3;
constexpr std::int32_t IDRETRY = 4;
constexpr std::int32_t IDIGNORE = 5;
constexpr std::int32_t IDYES = 6;
constexpr std::int32_t IDNO = 7;

// The buttons of each button set, left to right; the first is the default.
// No buttons for a set that the program does not know: no box is shown.
inline constexpr std::int32_t OKBUTTONS[] = {IDOK};
inline constexpr std::int32_t OKCANCELBUTTONS[] = {IDOK, IDCANCEL};
inline constexpr std::int32_t ABORTRETRYIGNOREBUTTONS[] = {IDABORT, IDRETRY, IDIGNORE};
inline constexpr std::int32_t YESNOBUTTONS[] = {IDYES, IDNO};

constexpr std::span<const std::int32_t> BUTTONSOF(std::uint32_t UTYPE) {
    switch (UTYPE & MB_TYPEMASK) {
    case MB_OK:
        return OKBUTTONS;
    case MB_OKCANCEL:
        return OKCANCELBUTTONS;
    case MB_ABORTRETRYIGNORE:
        return ABORTRETRYIGNOREBUTTONS;
    case MB_YESNO:
        return YESNOBUTTONS;
    }
    return {};
}

// What Esc and the close control give: OK on an OK box, Cancel on an
// OK/Cancel box; 0 on the others, which only their buttons answer.
constexpr std::int32_t ESCAPERESULTOF(std::uint32_t UTYPE) {
    switch (UTYPE & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_OKCANCEL:
        return IDCANCEL;
    }
    return 0;
}

// A button's name in English, by its result: the English label, whose
// letter presses the button in every language.
constexpr const char *BUTTONNAMEOF(std::int32_t RESULT) {
    constexpr const char *names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return RESULT >= IDOK && RESULT <= IDNO ? names[RESULT] : "";
}

// Caption first, then the text, both UTF-8 and ending in a NUL. The style
// word goes to the platform unchanged and its result comes back unchanged, 0
// included.
std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE);
