// The conversions between UTF-16 and UTF-8 at the program's edge. UTF-16 to
// UTF-8 is the program's own (the arguments of a Windows command line): any
// code units give well-formed UTF-8, an unpaired surrogate as U+FFFD, and
// well-formed UTF-16 comes back unchanged. UTF-8 to UTF-16 is the platform's
// on Windows, so a strict decoder here stands in for it: every well-formed
// UTF-8 text, decoded, is given back by the program byte for byte.
#include "check.h"
#include "commandline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code points of UTF-16; an unpaired surrogate counts as U+FFFD.
std::u32string decodeUtf16(std::u16string_view units) {
    std::u32string points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            points += static_cast<char32_t>(
                0x10000 + (char32_t(units[i] & 0x3FF) << 10 | (units[i + 1] & 0x3FF)));
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            points += REPLACEMENT;
        } else {
            points += units[i];
        }
    }
    return points;
}

// The units with each unpaired surrogate replaced by U+FFFD.
std::u16string pairedOnly(std::u16string_view units) {
    std::u16string paired(units);
    for (std::size_t i = 0; i < paired.size(); ++i) {
        if (isHighSurrogate(paired[i]) && i + 1 < paired.size() && isLowSurrogate(paired[i + 1]))
            ++i;
        else if (isHighSurrogate(paired[i]) || isLowSurrogate(paired[i]))
            paired[i] = REPLACEMENT;
    }
    return paired;
}

std::u16string encodeUtf16(std::u32string_view points) {
    std::u16string units;
    for (const char32_t c : points) {
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

// UTF-8 by the lead byte's count of continuation bytes, filled from the end.
std::string encodeUtf8(std::u32string_view points) {
    std::string bytes;
    for (char32_t c : points) {
        const int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned char leads[] = {0x00, 0xC0, 0xE0, 0xF0};
        char sequence[4];
        for (int i = more; i > 0; --i, c >>= 6)
            sequence[i] = static_cast<char>(0x80 | (c & 0x3F));
        sequence[0] = static_cast<char>(leads[more] | c);
        bytes.append(sequence, static_cast<std::size_t>(more) + 1);
    }
    return bytes;
}

// Strict UTF-8, by the table of well-formed byte sequences: no overlong
// forms, no surrogates, nothing above U+10FFFF. Nothing when ill-formed.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int more;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        char32_t c;
        if (lead < 0x80) {
            more = 0, c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return std::nullopt;
        }
        if (text.size() - i <= static_cast<std::size_t>(more))
            return std::nullopt;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        points += c;
        i += static_cast<std::size_t>(more) + 1;
    }
    return points;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The input as UTF-16 code units, little-endian, in a buffer of exactly
    // their length, so that a read past the end is caught.
    std::vector<char16_t> buffer(size / 2);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::u16string_view units(buffer.data(), buffer.size());
    const std::u32string points = decodeUtf16(units);
    const std::string converted = UTF8FROMUTF16(units);
    CHECK(converted == encodeUtf8(points));
    const std::optional<std::u32string> back = decodeUtf8(converted);
    CHECK(back.has_value());
    CHECK(*back == points);
    // Well-formed UTF-16 comes back whole; otherwise only its surrogates
    // without a partner are changed.
    CHECK(encodeUtf16(*back) == pairedOnly(units));

    // The input as UTF-8: when well-formed, it survives the way through UTF-16.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const std::optional<std::u32string> decoded = decodeUtf8(text))
        CHECK(UTF8FROMUTF16(encodeUtf16(*decoded)) == text);
    return 0;
}
