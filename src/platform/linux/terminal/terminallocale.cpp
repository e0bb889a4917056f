#include "terminallocale.h"

#include "utf8.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace {

// What iconv_open gives for a conversion it cannot make: its documented value.
const iconv_t NOCONVERSION = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)

// TEXT converted by CONVERSION; a character that cannot be converted (nor
// transliterated) becomes REPLACEMENT. FROMUTF8: whether TEXT is UTF-8, where
// such a character may take more than a byte.
std::string CONVERTED(iconv_t CONVERSION, std::string_view TEXT, bool FROMUTF8,
                      const char *REPLACEMENT) {
    std::string converted;
    char buffer[256];
    // iconv takes its input through a pointer to non-const, but does not
    // write to it.
    char *in = const_cast<char *>(TEXT.data());
    std::size_t inleft = TEXT.size();
    iconv(CONVERSION, nullptr, nullptr, nullptr, nullptr);
    for (;;) {
        char *out = buffer;
        std::size_t outleft = sizeof buffer;
        const std::size_t done =
            iconv(CONVERSION, inleft > 0 ? &in : nullptr, &inleft, &out, &outleft);
        converted.append(buffer, static_cast<std::size_t>(out - buffer));
        if (done != static_cast<std::size_t>(-1)) {
            if (inleft == 0 && out == buffer)
                return converted; // the input and the final shift both written
            continue;
        }
        if (errno == E2BIG)
            continue;
        // A character that the charset lacks, or one cut short: replaced.
        std::size_t skipped = 1;
        if (FROMUTF8) {
            skipped = 0;
            NEXTCHARACTER(std::string_view(in, inleft), skipped);
        }
        in += skipped;
        inleft -= skipped;
        converted += REPLACEMENT;
    }
}

} // namespace

std::string TERMINALCODESET() {
    // The same lookup as setlocale's, with the process's own locale left as
    // it is: the C locale, whose transliteration (iconv's //TRANSLIT) writes
    // Russian in Latin letters where a charset has none.
    locale_t ctype = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (ctype == static_cast<locale_t>(nullptr))
        ctype = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    if (ctype == static_cast<locale_t>(nullptr))
        return "";
    std::string codeset = nl_langinfo_l(CODESET, ctype);
    freelocale(ctype);
    return codeset;
}

TERMINALCHARSET::TERMINALCHARSET(const std::string &NAME)
    : to(NOCONVERSION), from(NOCONVERSION), exact(NOCONVERSION) {
    std::string plain; // UTF-8, utf8, UTF8: one name
    for (const char c : NAME)
        if (std::isalnum(static_cast<unsigned char>(c)))
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (plain.empty() || plain == "utf8")
        return;
    to = iconv_open((NAME + "//TRANSLIT").c_str(), "UTF-8");
    from = iconv_open("UTF-8", NAME.c_str());
    exact = iconv_open(NAME.c_str(), "UTF-8");
    if (to == NOCONVERSION || from == NOCONVERSION || exact == NOCONVERSION)
        CLOSE();
}

TERMINALCHARSET::~TERMINALCHARSET() {
    CLOSE();
}

void TERMINALCHARSET::CLOSE() {
    for (iconv_t *conversion : {&to, &from, &exact}) {
        if (*conversion != NOCONVERSION)
            iconv_close(*conversion);
        *conversion = NOCONVERSION;
    }
}

std::string TERMINALCHARSET::SHOWN(std::string_view UTF8) const {
    if (to == NOCONVERSION)
        return std::string(UTF8);
    return CONVERTED(from, CONVERTED(to, UTF8, true, "?"), false, "\xEF\xBF\xBD");
}

std::string TERMINALCHARSET::ENCODED(std::string_view UTF8) const {
    return to == NOCONVERSION ? std::string(UTF8) : CONVERTED(to, UTF8, true, "?");
}

bool TERMINALCHARSET::WRITES(std::string_view UTF8) const {
    if (exact == NOCONVERSION)
        return true;
    char *in = const_cast<char *>(UTF8.data());
    std::size_t inleft = UTF8.size();
    iconv(exact, nullptr, nullptr, nullptr, nullptr);
    while (inleft > 0) {
        char buffer[256];
        char *out = buffer;
        std::size_t outleft = sizeof buffer;
        if (iconv(exact, &in, &inleft, &out, &outleft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG)
            return false;
    }
    return true;
}

DECODED TERMINALCHARSET::DECODE(std::string_view BYTES) const {
    char *in = const_cast<char *>(BYTES.data());
    std::size_t inleft = BYTES.size();
    char utf8[4 * CHARACTERBYTES];
    char *out = utf8;
    std::size_t outleft = sizeof utf8;
    iconv(from, nullptr, nullptr, nullptr, nullptr);
    if (iconv(from, &in, &inleft, &out, &outleft) == static_cast<std::size_t>(-1))
        return {errno == EINVAL ? DECODING::MORE : DECODING::NONE};
    // A decoder that combines (CP1255's) holds a letter back until it sees
    // whether a point follows; a key is what came, so it is handed over.
    if (iconv(from, nullptr, nullptr, &out, &outleft) == static_cast<std::size_t>(-1))
        return {DECODING::NONE};
    const std::string_view text(utf8, static_cast<std::size_t>(out - utf8));
    if (text.empty())
        return {DECODING::MORE}; // a shift of the charset's state, no character yet
    std::size_t at = 0;
    const char32_t character = NEXTCHARACTER(text, at);
    // Bytes that make two characters (a letter and a mark) are no one key.
    if (at != text.size())
        return {DECODING::NONE};
    return {DECODING::DONE, character};
}

CHARSETDECODER TERMINALCHARSET::DECODER() const {
    if (from == NOCONVERSION)
        return {};
    return [this](std::string_view BYTES) { return DECODE(BYTES); };
}
