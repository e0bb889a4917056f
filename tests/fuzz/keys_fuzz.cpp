// The terminal's keys from any bytes, in any charset of glibc's locales: the
// first byte picks the charset (UTF-8 among them, which the reader reads
// itself), and where the second byte's value comes in the rest, a moment
// passes with nothing to read (a signal, to a wait with no limit). The
// reader ends, each key takes a byte or a moment of its own, a character is
// a code point past the controls that the charset has, and every ASCII byte
// comes out once: as a key of its own or inside a whole character. Then the rest
// as characters that the charset writes, each typed as its bytes, with or
// without a moment after it: each comes back as one key, the same.
#include "check.h"
#include "terminalkeys.h"
#include "terminallocale.h"
#include "utf8.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CHARSET {
    std::string NAME;
    std::unique_ptr<TERMINALCHARSET> TERMINAL;
    // To UTF-8, for what a whole text of the charset says.
    std::unique_ptr<void, decltype(&iconv_close)> FROM{nullptr, &iconv_close};
    // A byte from 0x80 up that is an ASCII character (ARMSCII-8's 0xA5 is "(").
    bool HIGHASCII = false;
    // The characters of one or two bytes that the charset also writes
    // otherwise (BIG5's 十 is A2 CC and A4 51, its ╭ F9 FA and A2 7E): what
    // such a key's character is written as need not be what was typed. Found
    // the first time the charset is used.
    std::set<char32_t> TWOWAYS;
    bool SCANNED = false;
};

std::u32string WHOLETEXT(const CHARSET &SET, std::string_view BYTES);
std::string UTF8OF(char32_t CHARACTER);

// Every charset of glibc's list of the locales that it builds, each once,
// opened once for all inputs.
std::vector<CHARSET> &CHARSETS() {
    static std::vector<CHARSET> charsets = [] {
        std::set<std::string> names;
        std::ifstream list("/usr/share/i18n/SUPPORTED");
        for (std::string line; std::getline(list, line);) {
            std::istringstream fields(line);
            std::string name, charset;
            if (!line.empty() && line.front() != '#' && fields >> name >> charset)
                names.insert(charset);
        }
        CHECK(names.size() > 1); // the locales package's list
        std::vector<CHARSET> opened;
        for (const std::string &name : names) {
            const iconv_t from = iconv_open("UTF-8", name.c_str());
            CHECK(from != reinterpret_cast<iconv_t>(-1)); // NOLINT(performance-no-int-to-ptr)
            opened.push_back({name,
                              std::make_unique<TERMINALCHARSET>(name),
                              {from, &iconv_close},
                              false,
                              {},
                              false});
            CHARSET &set = opened.back();
            for (int byte = 0x80; byte <= 0xFF; ++byte) {
                const std::u32string text = WHOLETEXT(set, std::string(1, static_cast<char>(byte)));
                set.HIGHASCII = set.HIGHASCII || (text.size() == 1 && text[0] < 0x80);
            }
        }
        return opened;
    }();
    return charsets;
}

// The characters that BYTES make as a whole text of the charset, apart from
// the key reader's own decoding; none where they are no such text.
std::u32string WHOLETEXT(const CHARSET &SET, std::string_view BYTES) {
    char *in = const_cast<char *>(BYTES.data());
    std::size_t inleft = BYTES.size();
    std::string utf8(4 * BYTES.size() + 16, '\0');
    char *out = utf8.data();
    std::size_t outleft = utf8.size();
    iconv(SET.FROM.get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(SET.FROM.get(), &in, &inleft, &out, &outleft) == static_cast<std::size_t>(-1) ||
        iconv(SET.FROM.get(), nullptr, nullptr, &out, &outleft) == static_cast<std::size_t>(-1))
        return {};
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    std::u32string text;
    for (std::size_t at = 0; at < utf8.size();)
        text += NEXTCHARACTER(utf8, at);
    return text;
}

// The charset's characters of one or two bytes, the first from 0x80 up,
// that it writes as other bytes than those (second: none, or that byte).
void SCANTWOWAYS(CHARSET &SET) {
    if (SET.SCANNED)
        return;
    SET.SCANNED = true;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = -1; second <= 0xFF; ++second) {
            std::string bytes(1, static_cast<char>(lead));
            if (second >= 0)
                bytes += static_cast<char>(second);
            const std::u32string character = WHOLETEXT(SET, bytes);
            if (character.size() == 1 && character[0] >= 0x80 &&
                SET.TERMINAL->ENCODED(UTF8OF(character[0])) != bytes)
                SET.TWOWAYS.insert(character[0]);
        }
    }
}

std::string UTF8OF(char32_t CHARACTER) {
    char utf8[4];
    return {utf8, APPENDUTF8(utf8, CHARACTER)};
}

bool ASCII(int BYTE) {
    return BYTE >= 0x20 && BYTE < 0x7F;
}

// The keys that a script of bytes gives, up to the end of input; PAUSE's
// value in it is a moment with nothing to read.
std::vector<KEY> KEYSOF(const CHARSET &SET, const std::vector<int> &SCRIPT, int PAUSE,
                        bool INTERRUPTS) {
    std::size_t at = 0;
    KEYREADER reader(
        [&](int MILLISECONDS) {
            while (at < SCRIPT.size()) {
                const int byte = SCRIPT[at++];
                if (byte != PAUSE)
                    return byte;
                if (MILLISECONDS >= 0)
                    return BYTENONE;
                if (INTERRUPTS)
                    return BYTEINTERRUPTED;
            }
            return BYTEEND;
        },
        SET.TERMINAL->DECODER());
    std::vector<KEY> keys;
    for (;;) {
        const KEY key = reader.NEXT();
        if (key.KIND == KEYKIND::END)
            return keys;
        keys.push_back(key);
        // Every key takes a byte or a moment: the reader ends.
        CHECK(keys.size() <= SCRIPT.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    CHARSET &set = CHARSETS()[data[0] % CHARSETS().size()];
    SCANTWOWAYS(set);
    const int pause = data[1];
    const std::vector<int> script(data + 2, data + size);

    bool controls = false; // Esc, which starts sequences, or Ctrl+D, which ends the input
    bool twoways = false;  // a character typed as bytes other than those it is written as
    std::size_t ascii = 0, inside = 0;
    for (const KEY &key : KEYSOF(set, script, pause, true)) {
        if (key.KIND != KEYKIND::CHARACTER)
            continue;
        CHECK(key.CODE >= 0x20 && key.CODE != 0x7F && key.CODE <= 0x10FFFF);
        CHECK(key.CODE < 0xD800 || key.CODE > 0xDFFF);
        const std::string bytes = set.TERMINAL->ENCODED(UTF8OF(key.CODE));
        CHECK(set.TERMINAL->WRITES(UTF8OF(key.CODE)));
        twoways = twoways || set.TWOWAYS.count(key.CODE) > 0;
        if (key.CODE < 0x80)
            ++ascii;
        else
            for (const char c : bytes)
                inside += ASCII(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    std::size_t typed = 0;
    for (const int byte : script) {
        controls = controls || (byte != pause && (byte == 0x1B || byte == 0x04));
        typed += byte != pause && ASCII(byte) ? 1 : 0;
    }
    if (!controls && !twoways)
        CHECK(set.HIGHASCII ? typed <= ascii + inside : typed == ascii + inside);

    // The rest as characters, three bytes each, the first's high bit a
    // moment after it: those that the charset writes as bytes that it reads
    // back as them alone, no fewer of the bytes making a character first.
    std::vector<int> keys;
    std::u32string expected;
    for (std::size_t at = 0; at + 3 <= script.size(); at += 3) {
        const char32_t code = static_cast<char32_t>((script[at] & 0x7F) << 16 |
                                                    script[at + 1] << 8 | script[at + 2]) %
                              0x110000;
        if (code < 0x20 || code == 0x7F || (code >= 0xD800 && code <= 0xDFFF) ||
            !set.TERMINAL->WRITES(UTF8OF(code)))
            continue;
        const std::string bytes = set.TERMINAL->ENCODED(UTF8OF(code));
        if (WHOLETEXT(set, bytes) != std::u32string(1, code))
            continue;
        bool sooner = false;
        for (std::size_t length = 1; length < bytes.size(); ++length)
            sooner = sooner || !WHOLETEXT(set, std::string_view(bytes).substr(0, length)).empty();
        if (sooner)
            continue; // a letter and its point, which come as two keys
        for (const char c : bytes)
            keys.push_back(static_cast<unsigned char>(c));
        if (script[at] & 0x80)
            keys.push_back(256);
        expected += code;
    }
    std::u32string read;
    for (const KEY &key : KEYSOF(set, keys, 256, false)) {
        CHECK(key.KIND == KEYKIND::CHARACTER);
        read += key.CODE;
    }
    CHECK(read == expected);
    return 0;
}
