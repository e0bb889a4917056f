// The terminal box's parts that need no terminal: widths and wrapping, keys
// read from bytes in each charset, text in a charset, the words of the boxes.
#include "key_table.h"
#include "messagebox.h"
#include "terminalkeys.h"
#include "terminallocale.h"
#include "terminaltext.h"
#include "terminalwords.h"
#include "utf8.h"
#include "words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct WRAPCASE {
    const char *TEXT;
    std::size_t WIDTH;
    const char *EXPECTED;
};

TEST(TerminalText, WrapsAtSpacesAndNeverInsideAWord) {
    const WRAPCASE cases[] = {
        {"a b c", 3, "a b\nc"},
        {"a b c", 5, "a b c"},
        {"Здравствуйте, можно с Вами", 13, "Здравствуйте,\nможно с Вами"}, // a letter, a column
        {"Здравствуйте, можно", 12, "Здравствуйте,\nможно"},               // too wide: alone
        {"abcdefgh ij", 4, "abcdefgh\nij"},
        {"漢字 漢字", 8, "漢字\n漢字"}, // two columns each
        {"漢字 ab", 7, "漢字 ab"},
        {"😀😀 x", 5, "😀😀\nx"},
        {"е\u0301ж\u0301 x", 4, "е\u0301ж\u0301 x"}, // combining marks take none
        {"a   b", 4, "a\nb"},                        // spaces at a break left out
        {"a   b", 5, "a   b"},
        {"  a b", 3, "  a\nb"}, // spaces before the first word kept
        {"a b ", 4, "a b "},    // and after the last, where the cursor waits,
        {"a b  ", 3, "a b"},    // as far as the line has room
        {"a b\nc d", 1, "a\nb\nc\nd"},
        {"a\n\nb", 10, "a\n\nb"},
        {"", 10, ""},
        // No-break spaces: written as spaces, broken at only where the
        // words they join are wider than a line.
        {"a\u00A0b", 10, "a b"},
        {"a\u00A0b c", 3, "a b\nc"},
        {"ab  cd   (e:\u00A0f,\u00A0g/1) ", 12, "ab  cd\n(e: f, g/1) "},
        {"ab  cd   (e:\u00A0f,\u00A0g/1) ", 21, "ab  cd   (e: f, g/1) "},
        {"(e:\u00A0f,\u00A0g/1)", 6, "(e: f,\ng/1)"},
        {"x\u00A0\u00A0y", 4, "x  y"},
        {"漢字\u00A0漢字 x", 9, "漢字 漢字\nx"}, // by columns, not characters
        {"x 漢字\u00A0漢字", 9, "x\n漢字 漢字"},
        {"x 漢字\u00A0漢字", 8, "x 漢字\n漢字"},
    };
    for (const WRAPCASE &c : cases)
        EXPECT_EQ(WRAPPED(c.TEXT, c.WIDTH), c.EXPECTED) << c.TEXT << " at " << c.WIDTH;
}

TEST(TerminalText, WidthsOfCharacters) {
    const std::pair<const char *, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"Ёжик", 4},
        {"«…»–", 4},
        {"漢", 2},
        {"ｱＡ", 3},
        {"😀", 2},
        {"e\u0301", 1},
        {"\a\t", 0},
        {"a\u200Bb", 2},
        {"\xFF", 1},
        {"\xD0", 1}, // a byte that starts no character: U+FFFD
        // Arabic's vowel marks and Sinhala's vowel signs take no column.
        {"حسنًا", 4},
        {"ألغِ", 3},
        {"හරි", 2},
        {"අවලංගු කරන්න", 10},
    };
    for (const auto &[text, width] : cases)
        EXPECT_EQ(TEXTWIDTH(text), width) << text;
}

TEST(TerminalText, ReadsUtf8OneCharacterAtATime) {
    struct CASE {
        std::string TEXT;
        char32_t CHARACTER;
        std::size_t LENGTH;
    };
    const CASE cases[] = {
        {"a", U'a', 1},
        {"Ж", U'Ж', 2},
        {"…", U'…', 3},
        {"😀", U'😀', 4},
        {"\xC3", 0xFFFD, 1},             // cut short
        {"\xC3(", 0xFFFD, 1},            // not followed by a continuation
        {"\xC0\x80", 0xFFFD, 1},         // overlong
        {"\xE0\x80\xAF", 0xFFFD, 1},     // overlong
        {"\xED\xA0\x80", 0xFFFD, 1},     // a surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1}, // past U+10FFFF
        {"\x80", 0xFFFD, 1},
    };
    for (const CASE &c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(NEXTCHARACTER(c.TEXT, at), c.CHARACTER) << c.TEXT;
        EXPECT_EQ(at, c.LENGTH) << c.TEXT;
    }
}

// A byte source that plays a script: PAUSE is a moment with nothing to read
// (a short wait ends empty, a wait with no limit passes it), INTERRUPT a
// signal during a wait with no limit; the end of the script ends the input.
constexpr int PAUSE = 256;
constexpr int INTERRUPT = 257;

std::string NAMEOF(const KEY &KEY) {
    switch (KEY.KIND) {
    case KEYKIND::CHARACTER:
        return "U+" + std::to_string(static_cast<unsigned long>(KEY.CODE));
    case KEYKIND::ENTER:
        return "Enter";
    case KEYKIND::ESCAPE:
        return "Esc";
    case KEYKIND::REDRAW:
        return "redraw";
    case KEYKIND::OTHER:
        return "other";
    case KEYKIND::REPORT:
        return "report";
    case KEYKIND::END:
        return "end";
    case KEYKIND::INTERRUPTED:
        return "interrupted";
    }
    return "?";
}

std::string CHAR(char32_t C) {
    return "U+" + std::to_string(static_cast<unsigned long>(C));
}

// The keys read from SCRIPT up to the end of input, in the charset that
// DECODE reads (UTF-8 where none).
std::vector<KEY> KEYSREAD(const std::vector<int> &SCRIPT, const CHARSETDECODER &DECODE = {}) {
    std::size_t at = 0;
    KEYREADER reader(
        [&](int MILLISECONDS) {
            while (at < SCRIPT.size()) {
                const int next = SCRIPT[at++];
                if (next == PAUSE && MILLISECONDS >= 0)
                    return BYTENONE;
                if (next == INTERRUPT && MILLISECONDS < 0)
                    return BYTEINTERRUPTED;
                if (next < PAUSE)
                    return next;
            }
            return BYTEEND;
        },
        DECODE);
    std::vector<KEY> keys;
    for (int i = 0; i < 100; ++i) {
        keys.push_back(reader.NEXT());
        if (keys.back().KIND == KEYKIND::END)
            break;
    }
    return keys;
}

std::vector<std::string> KEYSOF(const std::vector<int> &SCRIPT, const CHARSETDECODER &DECODE = {}) {
    std::vector<std::string> names;
    for (const KEY &key : KEYSREAD(SCRIPT, DECODE))
        names.push_back(NAMEOF(key));
    return names;
}

std::vector<int> BYTES(const std::string &TEXT) {
    std::vector<int> bytes;
    for (const char c : TEXT)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

std::vector<int> operator+(std::vector<int> A, const std::vector<int> &B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

TEST(TerminalKeys, EveryKeyIsReadWhole) {
    using KEYS = std::vector<std::string>;
    const std::string a = CHAR('a');
    const std::pair<std::vector<int>, KEYS> cases[] = {
        {BYTES("a1"), {a, CHAR('1'), "end"}},
        {BYTES("\r\n"), {"Enter", "Enter", "end"}},
        {BYTES("\x04"
               "a"),
         {"end"}},
        {BYTES("\x0c\x7f\t"), {"redraw", "other", "other", "end"}},
        // Esc alone, told by the pause after it or by the end of input.
        {BYTES("\x1b") + std::vector<int>{PAUSE} + BYTES("a"), {"Esc", a, "end"}},
        {BYTES("\x1b"), {"Esc", "end"}},
        {BYTES("\x1b\x1b") + std::vector<int>{PAUSE}, {"Esc", "end"}},
        // Alt and a key: the key.
        {BYTES("\x1b"
               "a"),
         {a, "end"}},
        {BYTES("\x1b[") + std::vector<int>{PAUSE}, {CHAR('['), "end"}},
        {BYTES("\x1bO") + std::vector<int>{PAUSE}, {CHAR('O'), "end"}},
        // Sequences, each one key, the byte after it the next.
        {BYTES("\x1b[A"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[1;5C"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[15;2~"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[[A"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[[\r"), {"other", "Enter", "end"}},
        {BYTES("\x1bOP"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1bO5A"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1bOM"), {"Enter", "end"}},
        {BYTES("\x1b\x1b[A"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[2$") + std::vector<int>{PAUSE} + BYTES("a"), {"other", a, "end"}},
        {BYTES("\x1b[2$\x0c"), {"other", "redraw", "end"}},
        {BYTES("\x1b[?1;2$y"
               "a"),
         {"other", a, "end"}},
        {BYTES("\x1b[1") + std::vector<int>{PAUSE} + BYTES("a"), {"other", a, "end"}},
        {BYTES("\x1b[1\r"), {"other", "Enter", "end"}},
        {BYTES("\x1b[1"), {"other", "end"}},
        // Reports of the terminal's own.
        {BYTES("\x1b[M`12"
               "a"),
         {"report", a, "end"}},
        {BYTES("\x1b[M\xff\xfe\xfd"
               "a"),
         {"report", a, "end"}},
        {BYTES("\x1b[M "), {"report", "end"}},
        {BYTES("\x1b[<64;10;5M"
               "a"),
         {"report", a, "end"}},
        {BYTES("\x1b[<0;10;5m"
               "a"),
         {"report", a, "end"}},
        {BYTES("\x1b[32;10;5M"
               "a"),
         {"report", a, "end"}},
        {BYTES("\x1b[I\x1b[O"
               "a"),
         {"report", "report", a, "end"}},
        // UTF-8.
        {BYTES("дЁ"), {CHAR(U'д'), CHAR(U'Ё'), "end"}},
        {BYTES("\xD0"
               "a"),
         {"other", a, "end"}},
        {BYTES("\xFF\x80"
               "a"),
         {"other", "other", a, "end"}},
        {BYTES("\xED\xA0\x80"), {"other", "end"}},
        {std::vector<int>{INTERRUPT} + BYTES("a"), {"interrupted", a, "end"}},
    };
    for (const auto &[script, keys] : cases) {
        std::string shown;
        for (const int byte : script)
            shown += byte >= PAUSE ? "<pause>" : std::to_string(byte) + " ";
        EXPECT_EQ(KEYSOF(script), keys) << shown;
    }
}

// Keys in the terminal's charset, a character of one to four bytes, the
// bytes after the first each within a moment of the one before.
TEST(TerminalKeys, CharsetsAreReadInTheirCharset) {
    using KEYS = std::vector<std::string>;
    const std::vector<int> pause = {PAUSE};
    const std::string a = CHAR('a');
    struct CASE {
        const char *CHARSET;
        std::vector<int> SCRIPT;
        KEYS EXPECTED;
    };
    const CASE cases[] = {
        {"KOI8-R", {0xC4, 0xF2, 'a'}, {CHAR(U'д'), CHAR(U'Р'), a, "end"}},
        {"CP1251", {0xE4, 0xD0, 0x98}, {CHAR(U'д'), CHAR(U'Р'), "other", "end"}}, // 0x98: none
        {"ISO-8859-5", {0xB4, 0xF1}, {CHAR(U'Д'), CHAR(U'ё'), "end"}},
        {"EUC-JP", {0xA7, 0xA5, 0xB4, 0xC1}, {CHAR(U'Д'), CHAR(U'漢'), "end"}},
        {"EUC-JP", {0x8E, 0xB1, 0x8F, 0xA2, 0xC3}, {CHAR(U'ｱ'), CHAR(U'¦'), "end"}},
        {"EUC-KR", {0xAC, 0xA5, 0xC7, 0xD1}, {CHAR(U'Д'), CHAR(U'한'), "end"}},
        {"GB18030", {0xA7, 0xA5, 0x9D, 0x68}, {CHAR(U'Д'), CHAR(U'漢'), "end"}},
        {"GB18030", {0x94, 0x39, 0xFC, 0x36, 'a'}, {CHAR(U'😀'), a, "end"}},
        // Second bytes that are ASCII ones.
        {"BIG5", {0xA5, 0x5C, 0xBA, 0x7E}, {CHAR(U'功'), CHAR(U'漢'), "end"}},
        {"SHIFT_JIS", {0x83, 0x5C, 0x84, 0x44, 0xB1}, {CHAR(U'ソ'), CHAR(U'Д'), CHAR(U'ｱ'), "end"}},
        // Cut short: the next key is what comes after the moment, and the
        // ASCII bytes after the lead byte are keys of their own, read again
        // (a digit may be the second byte of a four-byte GB18030 character).
        {"EUC-JP", std::vector<int>{0xA7} + pause + BYTES("a"), {"other", a, "end"}},
        {"GB18030",
         std::vector<int>{0x94, 0x39} + pause + BYTES("a"),
         {"other", CHAR('9'), a, "end"}},
        {"GB18030", {0x94, 0x39, 0xFC}, {"other", CHAR('9'), "end"}},
        {"GB18030", std::vector<int>{0x81, '1'} + pause, {"other", CHAR('1'), "end"}},
        {"GB18030", {0x81, '1'}, {"other", CHAR('1'), "end"}},
        {"GB18030", {0x81, '1', 'a'}, {"other", CHAR('1'), a, "end"}},
        {"GB18030", {0x81, '1', '2', '\r'}, {"other", CHAR('1'), CHAR('2'), "Enter", "end"}},
        {"GB18030", {0x81, '1', 0x81, '\r'}, {"other", CHAR('1'), "Enter", "end"}},
        {"GB18030", {0x81, '1', 0x1B, '[', 'A', 'a'}, {"other", CHAR('1'), "other", a, "end"}},
        {"GB18030", {0x81, '1', 0x81, '1'}, {CHAR(U'؋'), "end"}}, // a whole character
        // An ASCII byte that ends no character is a key of its own; a byte
        // from 0x80 up is the bad character's.
        {"EUC-KR", {0xAC, 0x1B}, {"other", "Esc", "end"}},
        {"GB18030", {0xA7, '\r'}, {"other", "Enter", "end"}},
        {"EUC-JP", {0xA7, 'a'}, {"other", a, "end"}},
        {"EUC-KR", {0xAC, 0x80, 'a'}, {"other", a, "end"}},
        {"EUC-KR", {0xFF, 'a'}, {"other", a, "end"}},
    };
    for (const CASE &c : cases) {
        const TERMINALCHARSET charset(c.CHARSET);
        ASSERT_TRUE(charset.DECODER()) << c.CHARSET;
        EXPECT_EQ(KEYSOF(c.SCRIPT, charset.DECODER()), c.EXPECTED) << c.CHARSET;
    }
    // UTF-8 is read as KEYREADER reads it itself.
    for (const char *utf8 : {"", "UTF-8", "utf8", "NO-SUCH"})
        EXPECT_FALSE(TERMINALCHARSET(utf8).DECODER()) << utf8;
}

TEST(TerminalLocale, LanguageFromTheLocaleName) {
    const std::pair<const char *, const char *> languages[] = {
        {"ru", "ru"},   {"ru_RU.UTF-8", "ru"}, {"ru_UA.KOI8-U", "ru"},
        {"ru@x", "ru"}, {"rue_UA", "en"},      {"C", "en"},
        {"", "en"},     {"en_US.UTF-8", "en"},
    };
    for (const auto &[locale, language] : languages)
        EXPECT_EQ(FIRSTSPOKEN(std::vector<std::string_view>{locale}).TAG, language) << locale;
}

// The charset is the one of the locale the system has, not the one a name
// claims: a locale it lacks is the C locale.
TEST(TerminalLocale, CharsetFromTheLocaleThatIsSet) {
    const char *before = std::getenv("LC_ALL");
    const std::string saved = before != nullptr ? before : "";
    const std::pair<const char *, const char *> cases[] = {
        {"C", "ANSI_X3.4-1968"},
        {"POSIX", "ANSI_X3.4-1968"},
        {"C.UTF-8", "UTF-8"},
        {"xx_NOWHERE.KOI8-R", "ANSI_X3.4-1968"},
        {"xx_NOWHERE.UTF-8", "ANSI_X3.4-1968"},
    };
    for (const auto &[locale, codeset] : cases) {
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(TERMINALCODESET(), codeset) << locale;
    }
    if (before != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(TerminalLocale, TextInEightBitCharsets) {
    const TERMINALCHARSET koi8("KOI8-R"), cp1251("CP1251"), ascii("ANSI_X3.4-1968"),
        latin1("ISO-8859-1"), utf8("UTF-8"), unnamed(""), unknown("NO-SUCH");
    EXPECT_EQ(koi8.SHOWN("«Ура…» – да"), "<<Ура...>> - да");
    EXPECT_EQ(koi8.ENCODED("Да…"), "\xE4\xC1...");
    EXPECT_EQ(cp1251.SHOWN("«Ура…» – да"), "«Ура…» – да");
    EXPECT_EQ(cp1251.ENCODED("Да…"), "\xC4\xE0\x85");
    EXPECT_EQ(koi8.SHOWN("漢 x"), "? x"); // neither in the charset nor transliterated
    // Without Cyrillic: Russian in Latin letters.
    EXPECT_EQ(ascii.SHOWN("«Съешь щи», — да…"), "<<S``esh` shhi>>, -- da...");
    EXPECT_EQ(latin1.ENCODED("«Да»"), "\xAB"
                                      "Da\xBB");
    for (const TERMINALCHARSET *same : {&utf8, &unnamed, &unknown}) {
        EXPECT_EQ(same->SHOWN("«漢»"), "«漢»");
        EXPECT_EQ(same->ENCODED("«漢»"), "«漢»");
    }
}

TEST(TerminalLocale, WhetherACharsetWritesAText) {
    const TERMINALCHARSET koi8("KOI8-R"), iso5("ISO-8859-5"), ascii("ANSI_X3.4-1968"),
        latin1("ISO-8859-1"), eucjp("EUC-JP"), utf8("UTF-8");
    const std::string russian = "Ёлки, Ъ — Щ";
    EXPECT_TRUE(koi8.WRITES("Ёлки, Ъ"));
    EXPECT_FALSE(koi8.WRITES(russian)); // no dash
    EXPECT_TRUE(iso5.WRITES("Ёлки, Ъ"));
    EXPECT_TRUE(eucjp.WRITES("Ёлки, Ъ")); // Cyrillic in two bytes a letter
    EXPECT_FALSE(ascii.WRITES("Да"));
    EXPECT_FALSE(latin1.WRITES("«Да»"));
    EXPECT_TRUE(latin1.WRITES("«Yes»"));
    EXPECT_TRUE(utf8.WRITES(russian + "漢"));
    EXPECT_TRUE(ascii.WRITES(""));
}

// The hint of every box in every language: its word, then Enter, then a
// letter and a number for each button, Esc after the one that Esc gives;
// the letter that it names, in either case, and the number press that
// button.
TEST(TerminalWords, EveryKeyThatTheHintNamesPressesItsButton) {
    for (const BOXWORDS &words : LANGUAGES()) {
        for (const BUTTONSET &set : BUTTONSETS) {
            const TERMINALWORDING wording = TERMINALWORDINGOF(words, set.TYPE);
            const std::vector<BUTTONWORDING> &buttons = wording.WORDS.BUTTONS;
            const std::string where = std::string(words.TAG) + " " + std::to_string(set.TYPE);
            std::string start("(");
            start.append(words.KEYS).append(": Enter");
            std::string_view hint = wording.HINT;
            ASSERT_EQ(hint.substr(0, start.size()), start) << where;
            ASSERT_EQ(hint.back(), ')') << where;
            hint = hint.substr(start.size(), hint.size() - start.size() - 1);
            const auto pressing = [&](char32_t KEYTYPED) {
                const BUTTONWORDING *pressed =
                    PRESSEDBY(KEY{KEYKIND::CHARACTER, KEYTYPED}, wording.WORDS);
                return pressed != nullptr ? pressed->RESULT : 0;
            };
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                // ", L/1", with "/Esc" after it for the button that Esc
                // gives; the number alone where the button's letter presses
                // another button, one before it that marks the same letter.
                ASSERT_EQ(hint.substr(0, 2), ", ") << where;
                hint.remove_prefix(2);
                std::string_view named = hint.substr(0, hint.find(','));
                hint.remove_prefix(named.size());
                std::string number = std::to_string(i + 1);
                if (named.substr(0, number.size()) != number) {
                    std::size_t at = 0;
                    const char32_t letter = NEXTCHARACTER(named, at);
                    ASSERT_EQ(named.substr(at, 1), "/") << where;
                    named.remove_prefix(at + 1);
                    for (const char32_t key : {letter, LOWERCASE(letter)})
                        EXPECT_EQ(pressing(key), buttons[i].RESULT)
                            << where << " U+" << static_cast<unsigned long>(key);
                } else {
                    EXPECT_NE(pressing(buttons[i].MNEMONIC), buttons[i].RESULT) << where;
                }
                if (buttons[i].RESULT == wording.WORDS.ESCAPE)
                    number.append("/Esc");
                EXPECT_EQ(named, number) << where;
                EXPECT_EQ(pressing(static_cast<char32_t>('1' + i)), buttons[i].RESULT) << where;
            }
            EXPECT_EQ(hint, "") << where;
        }
    }
}

TEST(TerminalWords, TheIconsSignAndWord) {
    const std::pair<std::uint32_t, const char *> signs[] = {{MB_ICONSTOP, "(X) "},
                                                            {MB_ICONQUESTION, "(?) "},
                                                            {MB_ICONEXCLAMATION, "(!) "},
                                                            {MB_ICONINFORMATION, "(i) "}};
    for (const BOXWORDS &words : LANGUAGES()) {
        EXPECT_EQ(TERMINALWORDINGOF(words, MB_OK).ICON, "") << words.TAG;
        for (const auto &[icon, sign] : signs)
            EXPECT_EQ(TERMINALWORDINGOF(words, MB_OK | icon).ICON,
                      sign + std::string(ICONWORD(words, icon)))
                << words.TAG << " " << icon;
    }
}

// The key table's rows, and the keys that only the terminal has: the
// buttons' numbers.
TEST(TerminalWords, TheButtonThatAKeyPresses) {
    struct CASE {
        std::uint32_t UTYPE;
        std::string LANGUAGE;
        KEY PRESSED;
        std::int32_t RESULT; // 0: none
    };
    const auto key = [](char32_t C) { return KEY{KEYKIND::CHARACTER, C}; };
    std::vector<CASE> cases;
    for (const BOXWORDS &words : LANGUAGES()) {
        const std::string tag(words.TAG);
        cases.push_back({MB_YESNO, tag, key('2'), IDNO});
        cases.push_back({MB_YESNO, tag, key('3'), 0});
        cases.push_back({MB_YESNO, tag, KEY{KEYKIND::OTHER}, 0});
        cases.push_back({MB_ABORTRETRYIGNORE, tag, key('3'), IDIGNORE});
        cases.push_back({MB_OKCANCEL, tag, KEY{KEYKIND::ENTER}, IDOK});
        cases.push_back({MB_OKCANCEL, tag, KEY{KEYKIND::ESCAPE}, IDCANCEL});
        cases.push_back({MB_ABORTRETRYIGNORE, tag, KEY{KEYKIND::ESCAPE}, 0});
    }
    for (const KEYROW &row : KEYTABLE(KEY_TABLE)) {
        KEY pressed{KEYKIND::CHARACTER};
        if (row.KEY == "Enter") {
            pressed = KEY{KEYKIND::ENTER};
        } else if (row.KEY == "Esc") {
            pressed = KEY{KEYKIND::ESCAPE};
        } else {
            std::size_t at = 0;
            pressed.CODE = NEXTCHARACTER(row.KEY, at);
        }
        cases.push_back({row.BUTTONSET, row.LANGUAGE, pressed, row.RESULT});
    }
    for (const CASE &c : cases) {
        const TERMINALWORDING wording = TERMINALWORDINGOF(WORDSOF(c.LANGUAGE), c.UTYPE);
        const BUTTONWORDING *pressed = PRESSEDBY(c.PRESSED, wording.WORDS);
        EXPECT_EQ(pressed != nullptr ? pressed->RESULT : 0, c.RESULT)
            << c.UTYPE << " " << c.LANGUAGE << " " << NAMEOF(c.PRESSED) << " "
            << static_cast<unsigned long>(c.PRESSED.CODE);
    }
    EXPECT_TRUE(TERMINALWORDINGOF(WORDSOF("en"), 0x0F).WORDS.BUTTONS.empty());
}

// The charsets of glibc's locales, each once: those of its list of the
// locales that it builds.
std::vector<std::string> LOCALECHARSETS() {
    std::ifstream list("/usr/share/i18n/SUPPORTED");
    std::set<std::string> charsets;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string name, charset;
        if (!line.empty() && line.front() != '#' && fields >> name >> charset)
            charsets.insert(charset);
    }
    return {charsets.begin(), charsets.end()};
}

// Every key that a box's hint names, typed in the terminal's charset and no
// more after it, presses its button: in every charset of glibc's locales,
// with every table that the charset writes (a box elsewhere speaks
// English). A charset's decoder may hold a letter back to see whether a
// point follows (Hebrew in CP1255); the letter is the key all the same.
TEST(TerminalWords, TheHintsKeysPressTheirButtonsInEveryCharset) {
    const std::vector<std::string> charsets = LOCALECHARSETS();
    ASSERT_GT(charsets.size(), 1u) << "glibc's list of locales (the locales package)";
    for (const std::string &name : charsets) {
        const TERMINALCHARSET charset(name);
        // The bytes that a key's name in the hint stands for.
        const auto typed = [&](std::string_view KEYNAME) {
            if (KEYNAME == "Enter")
                return BYTES("\r");
            if (KEYNAME == "Esc")
                return BYTES("\x1b");
            return BYTES(charset.ENCODED(KEYNAME));
        };
        for (const BOXWORDS &words : LANGUAGES()) {
            if (!charset.WRITES(EVERYWORD(words)))
                continue;
            for (const BUTTONSET &set : BUTTONSETS) {
                const TERMINALWORDING wording = TERMINALWORDINGOF(words, set.TYPE);
                const std::vector<BUTTONWORDING> &buttons = wording.WORDS.BUTTONS;
                // "(keys: Enter, L/1, M/2/Esc)": the first button's keys
                // are Enter and its own, each other's its own.
                std::string_view hint = wording.HINT;
                hint.remove_prefix(words.KEYS.size() + 3);
                hint.remove_suffix(1);
                std::size_t button = 0;
                while (!hint.empty()) {
                    const std::size_t end = std::min(hint.find(", "), hint.size());
                    std::string_view keys = hint.substr(0, end);
                    hint.remove_prefix(std::min(end + 2, hint.size()));
                    std::vector<std::string> named;
                    while (!keys.empty()) {
                        const std::size_t slash = std::min(keys.find('/'), keys.size());
                        named.emplace_back(keys.substr(0, slash));
                        keys.remove_prefix(std::min(slash + 1, keys.size()));
                    }
                    // A letter in lower case too, as the manual says.
                    if (std::size_t at = 0; named.front() != "Enter") {
                        const char32_t letter = LOWERCASE(NEXTCHARACTER(named.front(), at));
                        char utf8[4];
                        named.emplace_back(utf8, APPENDUTF8(utf8, letter));
                    }
                    ASSERT_LT(button, buttons.size()) << name << " " << wording.HINT;
                    for (const std::string &key : named) {
                        const std::vector<KEY> read =
                            KEYSREAD(typed(key) + std::vector<int>{PAUSE}, charset.DECODER());
                        const BUTTONWORDING *pressed = PRESSEDBY(read.front(), wording.WORDS);
                        EXPECT_EQ(pressed != nullptr ? pressed->RESULT : 0, buttons[button].RESULT)
                            << name << " " << words.TAG << " " << wording.HINT << ": " << key
                            << " read as " << NAMEOF(read.front());
                        EXPECT_EQ(read.size(), 2u) << name << " " << key << ": one key";
                    }
                    if (named.front() != "Enter")
                        ++button;
                }
                EXPECT_EQ(button, buttons.size()) << name << " " << wording.HINT;
            }
        }
    }
}

} // namespace
