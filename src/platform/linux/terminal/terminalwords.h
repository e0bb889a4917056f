// What a terminal box says, in the user's language, and the keys that press
// its buttons.
#pragma once

#include "terminalkeys.h"
#include "words.h"

#include <cstdint>
#include <string>

// All that a box in the terminal says besides its caption and text, made
// once for the box from its wording in the language (WORDINGOF).
struct TERMINALWORDING {
    BOXWORDING WORDS;
    std::string ICON; // the icon's sign and word, "(?) Question"; empty for none
    std::string HINT; // the keys that press the buttons: "(keys: Enter, O/1, C/2/Esc)"
};
TERMINALWORDING TERMINALWORDINGOF(const BOXWORDS &SPOKEN, std::uint32_t UTYPE);

// The button that KEY presses: Enter the first, Esc the one that Esc gives,
// a button's own letter (either case), then a button's English letter, or
// its number; null for any other key.
const BUTTONWORDING *PRESSEDBY(const KEY &PRESSED, const BOXWORDING &WORDING);

// Every word that a box in the language may show, for a look at whether a
// charset writes them: labels, their letters as the hint names them, icons'
// words and the hint's word.
std::string EVERYWORD(const BOXWORDS &SPOKEN);
