#include "terminalwords.h"

#include "messagebox.h"
#include "utf8.h"

#include <string_view>

namespace {

// A label's letter key as the hint names it: in upper case, in UTF-8. The
// letter as the label has it, not the key's lower case made upper again:
// Turkish İ stays İ.
std::string HINTLETTER(std::string_view MARKED) {
    const char32_t letter = MARKEDLETTER(MARKED);
    if (letter == 0)
        return "";
    char utf8[4];
    return {utf8, APPENDUTF8(utf8, UPPERCASE(letter))};
}

// The sign before the icon's word: the icons' shapes in the terminal.
std::string_view ICONSIGN(std::uint32_t UTYPE) {
    switch (UTYPE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return "(X) ";
    case MB_ICONQUESTION:
        return "(?) ";
    case MB_ICONEXCLAMATION:
        return "(!) ";
    }
    return "(i) ";
}

} // namespace

TERMINALWORDING TERMINALWORDINGOF(const BOXWORDS &SPOKEN, std::uint32_t UTYPE) {
    TERMINALWORDING wording{WORDINGOF(SPOKEN, UTYPE), {}, {}};
    const BOXWORDING &words = wording.WORDS;
    if (!words.ICON.empty())
        wording.ICON.append(ICONSIGN(UTYPE)).append(words.ICON);
    std::string &hint = wording.HINT;
    hint.append("(").append(words.KEYS).append(": Enter");
    for (std::size_t i = 0; i < words.BUTTONS.size(); ++i) {
        const BUTTONWORDING &button = words.BUTTONS[i];
        hint += ", ";
        // Windows' own letters may repeat on a box (Croatian Abort and Retry
        // both mark P): the letter presses the first of them, and the others
        // go by their numbers alone.
        bool repeated = false;
        for (std::size_t before = 0; before < i; ++before)
            repeated = repeated || words.BUTTONS[before].MNEMONIC == button.MNEMONIC;
        if (!repeated)
            hint += HINTLETTER(button.MARKED) + "/";
        hint += std::to_string(i + 1);
        if (button.RESULT == words.ESCAPE)
            hint += "/Esc";
    }
    hint += ")";
    return wording;
}

const BUTTONWORDING *PRESSEDBY(const KEY &PRESSED, const BOXWORDING &WORDING) {
    const std::vector<BUTTONWORDING> &buttons = WORDING.BUTTONS;
    if (buttons.empty())
        return nullptr;
    if (PRESSED.KIND == KEYKIND::ENTER)
        return &buttons.front();
    if (PRESSED.KIND == KEYKIND::ESCAPE) {
        for (const BUTTONWORDING &button : buttons)
            if (button.RESULT == WORDING.ESCAPE)
                return &button;
        return nullptr;
    }
    if (PRESSED.KIND != KEYKIND::CHARACTER)
        return nullptr;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (PRESSED.CODE == static_cast<char32_t>('1' + i))
            return &buttons[i];
    // The box's own letters first, then the English ones.
    const char32_t letter = LOWERCASE(PRESSED.CODE);
    for (const BUTTONWORDING &button : buttons)
        if (letter == button.MNEMONIC)
            return &button;
    for (const BUTTONWORDING &button : buttons)
        if (letter == button.ENGLISHMNEMONIC)
            return &button;
    return nullptr;
}

std::string EVERYWORD(const BOXWORDS &SPOKEN) {
    std::string words(SPOKEN.KEYS);
    for (const SETLABELS &set : SPOKEN.SETS)
        for (const std::string_view marked : set.LABELS)
            if (!marked.empty())
                words += SHOWNLABEL(marked) + HINTLETTER(marked);
    for (const std::string_view word : SPOKEN.ICONS)
        words += word;
    return words;
}
