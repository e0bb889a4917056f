#include "words.h"

#include "messagebox.h"
#include "utf8.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr BOXWORDS TABLE[] = {
#include "words.inc"
};

// Whether a language answers to NAME, given in lower case.
bool ANSWERSTO(const BOXWORDS &WORDS, std::string_view NAME) {
    std::string_view names = WORDS.NAMES;
    while (!names.empty()) {
        const std::size_t end = std::min(names.find(' '), names.size());
        if (names.substr(0, end) == NAME)
            return true;
        names.remove_prefix(std::min(end + 1, names.size()));
    }
    return false;
}

const BOXWORDS *ANSWERING(std::string_view NAME) {
    for (const BOXWORDS &words : TABLE)
        if (ANSWERSTO(words, NAME))
            return &words;
    return nullptr;
}

bool ISALPHA(char CHARACTER) {
    return (CHARACTER >= 'a' && CHARACTER <= 'z') || (CHARACTER >= 'A' && CHARACTER <= 'Z');
}

} // namespace

std::span<const BOXWORDS> LANGUAGES() {
    return TABLE;
}

const BOXWORDS &WORDSOF(std::string_view TAG) {
    for (const BOXWORDS &words : TABLE)
        if (words.TAG == TAG)
            return words;
    return TABLE[0];
}

const BOXWORDS *WORDSFORNAME(std::string_view NAME) {
    // A locale's name: language_REGION.charset@modifier, where the modifier
    // "latin" is a script; a tag: language-Script-REGION and more.
    std::string_view modifier;
    if (const std::size_t at = NAME.find('@'); at != std::string_view::npos) {
        modifier = NAME.substr(at + 1);
        NAME = NAME.substr(0, at);
    }
    NAME = NAME.substr(0, NAME.find('.'));
    std::string language, script, region;
    std::size_t part = 0;
    while (!NAME.empty()) {
        const std::size_t end = std::min(NAME.find_first_of("_-"), NAME.size());
        std::string subtag;
        for (const char c : NAME.substr(0, end))
            subtag += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        if (part == 0)
            language = subtag;
        else if (subtag.size() == 4 && ISALPHA(subtag[0]) && script.empty() && region.empty())
            script = subtag;
        else if ((subtag.size() == 2 || subtag.size() == 3) && region.empty())
            region = subtag;
        NAME.remove_prefix(std::min(end + 1, NAME.size()));
        ++part;
    }
    if (modifier == "latin" && script.empty())
        script = "latn";
    if (language.size() < 2 || language.size() > 3 || language == "c")
        return nullptr;
    std::string tried[4];
    if (!script.empty() && !region.empty())
        tried[0] = language + "-" + script + "-" + region;
    if (!script.empty())
        tried[1] = language + "-" + script;
    if (!region.empty())
        tried[2] = language + "-" + region;
    tried[3] = language;
    for (const std::string &name : tried)
        if (!name.empty())
            if (const BOXWORDS *words = ANSWERING(name))
                return words;
    return nullptr;
}

const BOXWORDS &FIRSTSPOKEN(std::span<const std::string_view> PREFERRED) {
    for (const std::string_view name : PREFERRED)
        if (const BOXWORDS *words = WORDSFORNAME(name))
            return *words;
    return TABLE[0];
}

std::vector<std::string_view> PREFERREDLANGUAGES(std::string_view LANGUAGE,
                                                 std::string_view MESSAGES) {
    // gettext translates nothing in the C locale, whatever LANGUAGE says;
    // C.UTF-8 is a locale of its own.
    if (MESSAGES.empty() || MESSAGES == "C" || MESSAGES == "POSIX")
        return {};
    if (LANGUAGE.empty())
        return {MESSAGES};
    // LANGUAGE set: its list alone, up to an entry C or POSIX, after which
    // gettext looks no further.
    std::vector<std::string_view> preferred;
    while (!LANGUAGE.empty()) {
        const std::size_t end = std::min(LANGUAGE.find(':'), LANGUAGE.size());
        const std::string_view name = LANGUAGE.substr(0, end);
        if (name == "C" || name == "POSIX")
            break;
        if (!name.empty())
            preferred.push_back(name);
        LANGUAGE.remove_prefix(std::min(end + 1, LANGUAGE.size()));
    }
    return preferred;
}

std::span<const std::string_view> LABELSOF(const BOXWORDS &WORDS, std::uint32_t UTYPE) {
    const std::size_t count = BUTTONSOF(UTYPE).size();
    for (const SETLABELS &set : WORDS.SETS)
        if (count != 0 && set.TYPE == (UTYPE & MB_TYPEMASK))
            return {set.LABELS, count};
    return {};
}

std::string SHOWNLABEL(std::string_view MARKED) {
    std::string shown(MARKED);
    const std::size_t at = shown.find('&');
    if (at != std::string::npos)
        shown.erase(at, 1);
    return shown;
}

char32_t MARKEDLETTER(std::string_view MARKED) {
    std::size_t at = MARKED.find('&');
    if (at == std::string_view::npos || at + 1 >= MARKED.size())
        return 0;
    ++at;
    return NEXTCHARACTER(MARKED, at);
}

char32_t MNEMONICOF(std::string_view MARKED) {
    return LOWERCASE(MARKEDLETTER(MARKED));
}

std::string_view ICONWORD(const BOXWORDS &WORDS, std::uint32_t UTYPE) {
    const std::uint32_t icon = (UTYPE & MB_ICONMASK) >> 4;
    return icon < std::size(WORDS.ICONS) ? WORDS.ICONS[icon] : std::string_view();
}

BOXWORDING WORDINGOF(const BOXWORDS &WORDS, std::uint32_t UTYPE) {
    BOXWORDING wording{{},         ESCAPERESULTOF(UTYPE), ICONWORD(WORDS, UTYPE),
                       WORDS.KEYS, WORDS.CLOSE,           WORDS.RIGHTTOLEFT};
    const std::span<const std::int32_t> results = BUTTONSOF(UTYPE);
    const std::span<const std::string_view> labels = LABELSOF(WORDS, UTYPE);
    const std::span<const std::string_view> english = LABELSOF(TABLE[0], UTYPE);
    for (std::size_t i = 0; i < labels.size(); ++i)
        wording.BUTTONS.push_back({results[i], labels[i], SHOWNLABEL(labels[i]),
                                   MNEMONICOF(labels[i]), MNEMONICOF(english[i])});
    return wording;
}

// The scripts of the table's letter keys: Latin with its marks (Latin-1 and
// Extended-A), Greek and Cyrillic. Scripts without case come as they are.
char32_t LOWERCASE(char32_t CHARACTER) {
    const char32_t c = CHARACTER;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50; // Ё and the other Cyrillic letters with marks
    if (c == 0x130)
        return 'i'; // İ
    if (c == 0x178)
        return 0xFF; // Ÿ
    if ((c >= 0x100 && c <= 0x137 && c % 2 == 0) || (c >= 0x14A && c <= 0x177 && c % 2 == 0) ||
        (c >= 0x139 && c <= 0x148 && c % 2 == 1) || (c >= 0x179 && c <= 0x17E && c % 2 == 1))
        return c + 1;
    return c;
}

char32_t UPPERCASE(char32_t CHARACTER) {
    const char32_t c = CHARACTER;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0xFF)
        return 0x178;
    if ((c >= 0x101 && c <= 0x137 && c % 2 == 1 && c != 0x131) ||
        (c >= 0x14B && c <= 0x177 && c % 2 == 1) || (c >= 0x13A && c <= 0x148 && c % 2 == 0) ||
        (c >= 0x17A && c <= 0x17E && c % 2 == 0))
        return c - 1;
    return c;
}
