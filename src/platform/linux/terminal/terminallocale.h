// The user's locale as the environment names it, whether or not the system
// has it built: the language of messages, the terminal's charset, and text
// converted to that charset.
#pragma once

#include "terminalkeys.h"

#include <iconv.h>
#include <string>
#include <string_view>

// The locale named for CATEGORY ("LC_MESSAGES", "LC_CTYPE"): LC_ALL, CATEGORY
// or LANG, the first of them set and not empty, as setlocale looks them up.
std::string LOCALENAME(const char *CATEGORY);

// The charset that a locale names after its dot (KOI8-R in ru_RU.KOI8-R);
// empty for UTF-8 and where it names none.
std::string CHARSETOF(std::string_view LOCALE);

// Text for a terminal in a charset other than UTF-8, converted with iconv;
// what the charset lacks is transliterated (« as <<).
class TERMINALCHARSET {
  public:
    // UTF-8 where NAME is empty or no charset that iconv knows.
    explicit TERMINALCHARSET(const std::string &NAME);
    ~TERMINALCHARSET();
    TERMINALCHARSET(const TERMINALCHARSET &) = delete;
    TERMINALCHARSET &operator=(const TERMINALCHARSET &) = delete;

    // UTF8 as the terminal will show it, still in UTF-8: transliterated
    // where the charset lacks a character.
    std::string SHOWN(std::string_view UTF8) const;
    // UTF8 in the terminal's charset.
    std::string ENCODED(std::string_view UTF8) const;
    // The characters of the charset's upper half where it has one byte per
    // character; null for UTF-8 and for charsets of more bytes.
    const EIGHTBITCHARACTERS *EIGHTBIT() const { return eightbit ? &upperhalf : nullptr; }

  private:
    void CLOSE();

    iconv_t to = reinterpret_cast<iconv_t>(-1);
    iconv_t from = reinterpret_cast<iconv_t>(-1);
    EIGHTBITCHARACTERS upperhalf = {};
    bool eightbit = false;
};
