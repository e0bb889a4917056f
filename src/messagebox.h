// Shows one standard message box and returns the button pressed.
//
// The constants keep the Windows SDK's names and values. <windows.h> makes
// macros of the same names, so a file that includes both includes this one
// first: after <windows.h> this header would not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The box model, defined here once: every face lays out its boxes by it, and
// the scripts (the tables of words, the tests' tables, the benchmark) read it
// from this header with src/words/boxmodel.py, so it keeps the plain form of
// a table.

// A result's button by its English name: the English label, whose letter
// presses the button in every language.
struct BUTTONNAME {
    std::int32_t RESULT;
    const char *NAME;
};
inline constexpr BUTTONNAME BUTTONNAMES[] = {
    {IDOK, "OK"},         {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
    {IDIGNORE, "Ignore"}, {IDYES, "Yes"},       {IDNO, "No"},
};

// A button set: its buttons left to right, the first the default, and what
// Esc and the close control give (0: nothing, only its buttons answer it).
struct BUTTONSET {
    std::uint32_t TYPE;
    std::int32_t BUTTONS[3]; // 0 after the last
    std::int32_t ESCAPE;
};
inline constexpr BUTTONSET BUTTONSETS[] = {
    {MB_OK, {IDOK}, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNO, {IDYES, IDNO}, 0},
};

// The set of a style word; null for a set that the program does not know.
constexpr const BUTTONSET *BUTTONSETOF(std::uint32_t UTYPE) {
    for (const BUTTONSET &set : BUTTONSETS)
        if (set.TYPE == (UTYPE & MB_TYPEMASK))
            return &set;
    return nullptr;
}

// The results of a set's buttons, left to right. None for a set that the
// program does not know: no box is shown.
constexpr std::span<const std::int32_t> BUTTONSOF(std::uint32_t UTYPE) {
    const BUTTONSET *set = BUTTONSETOF(UTYPE);
    if (set == nullptr)
        return {};
    std::size_t count = 0;
    while (count < std::size(set->BUTTONS) && set->BUTTONS[count] != 0)
        ++count;
    return {set->BUTTONS, count};
}

// What Esc and the close control give: OK on an OK box, Cancel on an
// OK/Cancel box; 0 on the others, which only their buttons answer.
constexpr std::int32_t ESCAPERESULTOF(std::uint32_t UTYPE) {
    const BUTTONSET *set = BUTTONSETOF(UTYPE);
    return set != nullptr ? set->ESCAPE : 0;
}

// A button's English name, by its result; empty for no button.
constexpr const char *BUTTONNAMEOF(std::int32_t RESULT) {
    for (const BUTTONNAME &button : BUTTONNAMES)
        if (button.RESULT == RESULT)
            return button.NAME;
    return "";
}

// Caption first, then the text, both UTF-8 and ending in a NUL. The style
// word goes to the platform unchanged and its result comes back unchanged, 0
// included.
std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE);
