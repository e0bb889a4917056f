// UTF-8, encoded and decoded once for the whole program.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of the character that LEAD starts: 1 to 4; 0 for a byte that
// starts none (a continuation byte, or one of an overlong or too large form).
std::size_t UTF8LENGTH(unsigned char LEAD);

// The character that starts at POSITION, which moves past it; a byte that
// starts no valid character gives U+FFFD and moves on by one.
char32_t NEXTCHARACTER(std::string_view TEXT, std::size_t &POSITION);

// Writes CHARACTER's bytes at OUT (up to four); gives the end of them.
char *APPENDUTF8(char *OUT, char32_t CHARACTER);
