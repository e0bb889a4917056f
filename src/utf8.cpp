#include "utf8.h"

std::size_t UTF8LENGTH(unsigned char LEAD) {
    if (LEAD < 0x80)
        return 1;
    if (LEAD >= 0xC2 && LEAD <= 0xDF)
        return 2;
    if (LEAD >= 0xE0 && LEAD <= 0xEF)
        return 3;
    if (LEAD >= 0xF0 && LEAD <= 0xF4)
        return 4;
    return 0;
}

char32_t NEXTCHARACTER(std::string_view TEXT, std::size_t &POSITION) {
    const auto byte = [&](std::size_t I) { return static_cast<unsigned char>(TEXT[I]); };
    const unsigned char lead = byte(POSITION);
    const std::size_t total = UTF8LENGTH(lead);
    if (total == 0) {
        ++POSITION;
        return 0xFFFD;
    }
    const std::size_t length = total - 1; // the bytes after the lead
    constexpr unsigned char leadbits[] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t character = lead & static_cast<unsigned>(leadbits[length]);
    if (TEXT.size() - POSITION <= length) {
        ++POSITION; // cut short at the end
        return 0xFFFD;
    }
    for (std::size_t i = 1; i <= length; ++i) {
        if ((byte(POSITION + i) & 0xC0u) != 0x80u) {
            ++POSITION;
            return 0xFFFD;
        }
        character = character << 6 | (byte(POSITION + i) & 0x3Fu);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (character < least[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF)) {
        ++POSITION;
        return 0xFFFD;
    }
    POSITION += length + 1;
    return character;
}

char *APPENDUTF8(char *OUT, char32_t CHARACTER) {
    if (CHARACTER < 0x80) {
        *OUT++ = static_cast<char>(CHARACTER);
    } else if (CHARACTER < 0x800) {
        *OUT++ = static_cast<char>(0xC0 | (CHARACTER >> 6));
        *OUT++ = static_cast<char>(0x80 | (CHARACTER & 0x3F));
    } else if (CHARACTER < 0x10000) {
        *OUT++ = static_cast<char>(0xE0 | (CHARACTER >> 12));
        *OUT++ = static_cast<char>(0x80 | ((CHARACTER >> 6) & 0x3F));
        *OUT++ = static_cast<char>(0x80 | (CHARACTER & 0x3F));
    } else {
        *OUT++ = static_cast<char>(0xF0 | (CHARACTER >> 18));
        *OUT++ = static_cast<char>(0x80 | ((CHARACTER >> 12) & 0x3F));
        *OUT++ = static_cast<char>(0x80 | ((CHARACTER >> 6) & 0x3F));
        *OUT++ = static_cast<char>(0x80 | (CHARACTER & 0x3F));
    }
    return OUT;
}
