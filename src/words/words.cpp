#include "words.h"

#include "messagebox.h"
#include "utf8.h"

#include <iterator>

namespace {

constexpr BOXWORDS TABLE[] = {
#include "words.inc"
};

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

const BOXWORDS &WORDSOFLOCALE(std::string_view LOCALE) {
    return WORDSOF(LOCALE.substr(0, LOCALE.find_first_of("_.@")));
}

std::string_view MARKEDLABEL(const BOXWORDS &WORDS, std::int32_t RESULT) {
    if (RESULT < IDOK || RESULT >= static_cast<std::int32_t>(std::size(WORDS.LABELS)))
        return {};
    return WORDS.LABELS[RESULT];
}

std::string SHOWNLABEL(std::string_view MARKED) {
    std::string shown(MARKED);
    const std::size_t at = shown.find('&');
    if (at != std::string::npos)
        shown.erase(at, 1);
    return shown;
}

char32_t MNEMONICOF(std::string_view MARKED) {
    std::size_t at = MARKED.find('&');
    if (at == std::string_view::npos || at + 1 >= MARKED.size())
        return 0;
    ++at;
    return LOWERCASE(NEXTCHARACTER(MARKED, at));
}

std::string_view ICONWORD(const BOXWORDS &WORDS, std::uint32_t UTYPE) {
    const std::uint32_t icon = (UTYPE & MB_ICONMASK) >> 4;
    return icon < std::size(WORDS.ICONS) ? WORDS.ICONS[icon] : std::string_view();
}

char32_t LOWERCASE(char32_t CHARACTER) {
    if ((CHARACTER >= 'A' && CHARACTER <= 'Z') || (CHARACTER >= 0x410 && CHARACTER <= 0x42F))
        return CHARACTER + 0x20;
    if (CHARACTER >= 0x400 && CHARACTER <= 0x40F)
        return CHARACTER + 0x50; // Ё and the other letters with marks
    return CHARACTER;
}

char32_t UPPERCASE(char32_t CHARACTER) {
    if ((CHARACTER >= 'a' && CHARACTER <= 'z') || (CHARACTER >= 0x430 && CHARACTER <= 0x44F))
        return CHARACTER - 0x20;
    if (CHARACTER >= 0x450 && CHARACTER <= 0x45F)
        return CHARACTER - 0x50;
    return CHARACTER;
}
