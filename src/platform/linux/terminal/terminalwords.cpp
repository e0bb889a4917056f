#include "terminalwords.h"

#include "messagebox.h"
#include "utf8.h"

#include <string_view>

namespace {

// A letter of the labels in UTF-8.
std::string UTF8OF(char32_t CHARACTER) {
    char utf8[4];
    return {utf8, APPENDUTF8(utf8, CHARACTER)};
}

} // namespace

std::vector<TERMINALBUTTON> TERMINALBUTTONS(std::uint32_t UTYPE, const BOXWORDS &SPOKEN) {
    std::vector<TERMINALBUTTON> buttons;
    for (const std::int32_t result : BUTTONSOF(UTYPE)) {
        const std::string_view label = MARKEDLABEL(SPOKEN, result);
        buttons.push_back({result, SHOWNLABEL(label), MNEMONICOF(label),
                           MNEMONICOF(MARKEDLABEL(WORDSOF("en"), result))});
    }
    return buttons;
}

std::string ICONLINE(std::uint32_t UTYPE, const BOXWORDS &SPOKEN) {
    const std::string_view word = ICONWORD(SPOKEN, UTYPE);
    if (word.empty())
        return "";
    switch (UTYPE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return "(X) " + std::string(word);
    case MB_ICONQUESTION:
        return "(?) " + std::string(word);
    case MB_ICONEXCLAMATION:
        return "(!) " + std::string(word);
    }
    return "(i) " + std::string(word);
}

std::string KEYSHINT(const std::vector<TERMINALBUTTON> &BUTTONS, std::uint32_t UTYPE,
                     const BOXWORDS &SPOKEN) {
    std::string hint = "(" + std::string(SPOKEN.KEYS) + ": Enter";
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        hint += ", " + UTF8OF(UPPERCASE(BUTTONS[i].MNEMONIC)) + "/" + std::to_string(i + 1);
        if (BUTTONS[i].RESULT == ESCAPERESULTOF(UTYPE))
            hint += "/Esc";
    }
    return hint + ")";
}

const TERMINALBUTTON *PRESSEDBY(const KEY &PRESSED, const std::vector<TERMINALBUTTON> &BUTTONS,
                                std::uint32_t UTYPE) {
    if (BUTTONS.empty())
        return nullptr;
    if (PRESSED.KIND == KEYKIND::ENTER)
        return &BUTTONS.front();
    if (PRESSED.KIND == KEYKIND::ESCAPE) {
        for (const TERMINALBUTTON &button : BUTTONS)
            if (button.RESULT == ESCAPERESULTOF(UTYPE))
                return &button;
        return nullptr;
    }
    if (PRESSED.KIND != KEYKIND::CHARACTER)
        return nullptr;
    for (std::size_t i = 0; i < BUTTONS.size(); ++i)
        if (PRESSED.CODE == static_cast<char32_t>('1' + i))
            return &BUTTONS[i];
    // The box's own letters first, then the English ones.
    const char32_t letter = LOWERCASE(PRESSED.CODE);
    for (const TERMINALBUTTON &button : BUTTONS)
        if (letter == button.MNEMONIC)
            return &button;
    for (const TERMINALBUTTON &button : BUTTONS)
        if (letter == button.ENGLISHMNEMONIC)
            return &button;
    return nullptr;
}
