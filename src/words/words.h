// The words of the boxes that the program draws itself, one entry a
// language (made from src/words/LANGUAGE.tsv): button labels with their
// letter keys, the icons' words, the hint's word, the close control's name;
// and the one rule by which a box finds the user's language.
#pragma once

#include "messagebox.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A button set's labels in a language: its value in the style word, then
// its buttons' labels left to right, each with an & before its letter key
// on this set's box, chosen by one rule for all (words.py). A label's
// letter is the box's: the same label may have another on another set.
struct SETLABELS {
    std::uint32_t TYPE;
    std::string_view LABELS[std::extent_v<decltype(BUTTONSET::BUTTONS)>];
};

struct BOXWORDS {
    std::string_view TAG;                  // the language's tag: "en", "ru", "zh-CN"
    std::string_view NAMES;                // the lower-case names it answers to, the tag first
    bool RIGHTTOLEFT;                      // its boxes put the first button on the right
    SETLABELS SETS[std::size(BUTTONSETS)]; // every button set's, as BUTTONSETS has them
    // By icon, MB_ICONSTOP >> 4 to MB_ICONINFORMATION >> 4.
    std::string_view ICONS[5];
    std::string_view KEYS;  // the hint's "keys"
    std::string_view CLOSE; // the close control's name
};

// Every language of the table, English first.
std::span<const BOXWORDS> LANGUAGES();

// The words of the language TAG; English for one that the table lacks.
const BOXWORDS &WORDSOF(std::string_view TAG);

// The language of a locale's name or a language tag ("pt_BR.UTF-8",
// "sr_RS@latin", "zh-Hant-TW", "de"), tried from its most exact form to its
// bare language: "sr-latn-rs", "sr-latn", "sr-rs", "sr". Null where the
// table has none of them.
const BOXWORDS *WORDSFORNAME(std::string_view NAME);

// The first of the user's preferred languages that the table has; English
// where it has none.
const BOXWORDS &FIRSTSPOKEN(std::span<const std::string_view> PREFERRED);

// The languages that a Linux user prefers, as GNU gettext reads them, given
// the name of the locale of messages (LC_ALL, LC_MESSAGES, LANG): none where
// it is C or POSIX (or unset); else the list in LANGUAGE ("pt_BR:pt:en") up
// to an entry C or POSIX, or the locale's name where LANGUAGE is empty.
// Names as they are: the system's aliases of them are its own.
std::vector<std::string_view> PREFERREDLANGUAGES(std::string_view LANGUAGE,
                                                 std::string_view MESSAGES);

// The labels of a style word's buttons, left to right as BUTTONSOF gives
// their results, each with its &; none for a set that the program does not
// know. Then a label as shown, the letter after its & as the label has it,
// and that letter as a key, in lower case (both 0 for none).
std::span<const std::string_view> LABELSOF(const BOXWORDS &WORDS, std::uint32_t UTYPE);
std::string SHOWNLABEL(std::string_view MARKED);
char32_t MARKEDLETTER(std::string_view MARKED);
char32_t MNEMONICOF(std::string_view MARKED);

// The word of a style word's icon; empty for a box without an icon.
std::string_view ICONWORD(const BOXWORDS &WORDS, std::uint32_t UTYPE);

// A button as a box in some language shows it.
struct BUTTONWORDING {
    std::int32_t RESULT;
    std::string_view MARKED; // its label with an & before its letter key
    std::string SHOWN;       // the label as shown
    char32_t MNEMONIC;       // its letter key in lower case
    // Its letter on the same box in English, which presses it in every language.
    char32_t ENGLISHMNEMONIC;
};

// All that a box says besides its caption and text, for its style word.
struct BOXWORDING {
    std::vector<BUTTONWORDING> BUTTONS; // in the program's order; none for an unknown set
    std::int32_t ESCAPE;                // what Esc and the close control give; 0 for nothing
    std::string_view ICON;              // the icon's word; empty for none
    std::string_view KEYS;              // the hint's "keys"
    std::string_view CLOSE;             // the close control's name
    bool RIGHTTOLEFT;                   // the first button on the right
};
BOXWORDING WORDINGOF(const BOXWORDS &WORDS, std::uint32_t UTYPE);

// A letter of Latin (with Latin-1's and Extended-A's marks), Greek or
// Cyrillic in lower or upper case; other characters as they are.
char32_t LOWERCASE(char32_t CHARACTER);
char32_t UPPERCASE(char32_t CHARACTER);
