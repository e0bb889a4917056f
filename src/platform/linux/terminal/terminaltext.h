// Text as a terminal lays it out: the
// columns that each character takes, and lines wrapped at spaces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The columns that a character takes, as the C library counts them: two for
// a wide (East Asian) one, none for a combining mark (an Arabic vowel mark, a
// Sinhala vowel sign) or a control character, one for the others.
std::size_t CHARACTERWIDTH(char32_t CHARACTER);
std::size_t TEXTWIDTH(std::string_view TEXT);

// U+00A0 in UTF-8: a space that the wrapping breaks at only where it must.
constexpr std::string_view NOBREAKSPACE = "\xC2\xA0";

// TEXT with each of its lines wrapped to WIDTH columns at spaces, the spaces
// at a break left out, and those at a line's end that it has no room for. A
// word is never broken: one wider than WIDTH stands alone on its line. Words
// joined by no-break spaces stay on one line where they fit on one, and are
// broken there as at spaces where they do not; a no-break space is written
// as a space.
std::string WRAPPED(std::string_view TEXT, std::size_t WIDTH);
