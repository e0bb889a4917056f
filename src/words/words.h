// The words of the boxes that the program draws itself, one entry a
// language (made from src/words/LANGUAGE.tsv): button labels with their
// letter keys, the icons' words, the hint's word, the close control's name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct BOXWORDS {
    std::string_view TAG; // the language's code: "en", "ru"
    // By button result, IDOK to IDNO: each label with an & before its
    // letter key, chosen by one rule for all (words.py).
    std::string_view LABELS[8];
    // By icon, MB_ICONSTOP >> 4 to MB_ICONINFORMATION >> 4.
    std::string_view ICONS[5];
    std::string_view KEYS;  // the hint's "keys"
    std::string_view CLOSE; // the close control's name
};

// Every language of the table, English first.
std::span<const BOXWORDS> LANGUAGES();

// The words of the language TAG; English for one that the table lacks.
const BOXWORDS &WORDSOF(std::string_view TAG);

// The words for a locale's name ("ru_RU.UTF-8", "ru", "C"): its language
// before any '_', '.' or '@'.
const BOXWORDS &WORDSOFLOCALE(std::string_view LOCALE);

// The label of a result's button with its & (empty for a result that no
// button gives), the label as shown, and its letter key in lower case (0
// for none).
std::string_view MARKEDLABEL(const BOXWORDS &WORDS, std::int32_t RESULT);
std::string SHOWNLABEL(std::string_view MARKED);
char32_t MNEMONICOF(std::string_view MARKED);

// The word of a style word's icon; empty for a box without an icon.
std::string_view ICONWORD(const BOXWORDS &WORDS, std::uint32_t UTYPE);

// A Latin or Cyrillic letter in lower or upper case; other characters as
// they are.
char32_t LOWERCASE(char32_t CHARACTER);
char32_t UPPERCASE(char32_t CHARACTER);
