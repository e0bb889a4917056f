// What a terminal box says, in the user's language, and the keys that press
// its buttons.
#pragma once

#include "terminalkeys.h"
#include "words.h"

#include <cstdint>
#include <string>
#include <vector>

struct TERMINALBUTTON {
    std::int32_t RESULT;
    std::string LABEL; // in the box's language
    // Its letter key, in lower case: the label's first letter that no button
    // before it took, as the Qt boxes choose their mnemonics.
    char32_t MNEMONIC;
    // The English label's letter, which presses it in every language.
    char32_t ENGLISHMNEMONIC;
};

// The buttons of a box, left to right; none for an unknown button set.
std::vector<TERMINALBUTTON> TERMINALBUTTONS(std::uint32_t UTYPE, const BOXWORDS &SPOKEN);

// The icon's sign and word, "(?) Question"; empty for a box without an icon.
std::string ICONLINE(std::uint32_t UTYPE, const BOXWORDS &SPOKEN);

// The keys that press the buttons: "(keys: Enter, O/1, C/2/Esc)".
std::string KEYSHINT(const std::vector<TERMINALBUTTON> &BUTTONS, std::uint32_t UTYPE,
                     const BOXWORDS &SPOKEN);

// The button that KEY presses: Enter the first, Esc as ESCAPERESULTOF says,
// a button's letter (either case, either language) or its number that button;
// null for any other key.
const TERMINALBUTTON *PRESSEDBY(const KEY &PRESSED, const std::vector<TERMINALBUTTON> &BUTTONS,
                                std::uint32_t UTYPE);
