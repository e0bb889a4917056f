// The terminal's charset, as the system's locale for it says: text converted
// to it, and the keys' characters read from it.
#pragma once

#include "terminalkeys.h"

#include <iconv.h>
#include <string>
#include <string_view>

// The charset of the locale that setlocale(LC_CTYPE, "") would set
// (nl_langinfo's CODESET): "KOI8-R" for ru_RU.KOI8-R where the system has
// that locale, the C locale's "ANSI_X3.4-1968" where it has none.
std::string TERMINALCODESET();

// Text for a terminal in a charset other than UTF-8, converted with iconv;
// what the charset lacks is transliterated (« as <<, Да as Da).
class TERMINALCHARSET {
  public:
    // UTF-8 where NAME is UTF-8, empty or no charset that iconv knows.
    explicit TERMINALCHARSET(const std::string &NAME);
    ~TERMINALCHARSET();
    TERMINALCHARSET(const TERMINALCHARSET &) = delete;
    TERMINALCHARSET &operator=(const TERMINALCHARSET &) = delete;

    // UTF8 as the terminal will show it, still in UTF-8: transliterated
    // where the charset lacks a character.
    std::string SHOWN(std::string_view UTF8) const;
    // UTF8 in the terminal's charset.
    std::string ENCODED(std::string_view UTF8) const;
    // Whether the charset has every character of UTF8 as it is.
    bool WRITES(std::string_view UTF8) const;
    // The character that BYTES make in the charset, or whether they start one.
    DECODED DECODE(std::string_view BYTES) const;
    // The keys' decoder (DECODE) for a KEYREADER; none for UTF-8.
    CHARSETDECODER DECODER() const;

  private:
    void CLOSE();

    iconv_t to; // iconv_open's failure value where there is no conversion
    iconv_t from;
    iconv_t exact; // to the charset, without transliteration
};
