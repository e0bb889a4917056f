// The table of words as every box that the program draws reads it, and the
// rules by which a box finds its language: over every table that there is,
// so that a new one is tested as it comes. The words themselves are the
// tables' (the Windows preset's tests check the labels against Wine's).
#include "key_table.h"
#include "messagebox.h"
#include "utf8.h"
#include "words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const BOXWORDS &english() {
    return WORDSOF("en");
}

// The table of TAG; null where there is none.
const BOXWORDS *tableOf(std::string_view TAG) {
    for (const BOXWORDS &words : LANGUAGES())
        if (words.TAG == TAG)
            return &words;
    return nullptr;
}

std::string lowercase(const std::string &ASCII) {
    std::string lower;
    for (const char c : ASCII)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    return lower;
}

std::string uppercase(const std::string &ASCII) {
    std::string upper;
    for (const char c : ASCII)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    return upper;
}

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

TEST(Words, EnglishComesFirstAndStandsInForATableThatIsNot) {
    ASSERT_FALSE(LANGUAGES().empty());
    EXPECT_EQ(&LANGUAGES().front(), &english());
    EXPECT_EQ(english().TAG, "en");
    EXPECT_EQ(&WORDSOF("xx"), &english());
    EXPECT_EQ(&WORDSOF(""), &english());
}

// Every table has every word, its names start with its tag, and no name
// belongs to two tables.
TEST(Words, EveryTableHasEveryWord) {
    std::map<std::string, std::string_view> named;
    for (const BOXWORDS &words : LANGUAGES()) {
        const std::string tag(words.TAG);
        std::map<std::int32_t, std::string> shown; // a button's label, the same on every box
        for (const BUTTONSET &set : BUTTONSETS) {
            const std::span<const std::int32_t> results = BUTTONSOF(set.TYPE);
            const std::span<const std::string_view> labels = LABELSOF(words, set.TYPE);
            ASSERT_EQ(labels.size(), results.size()) << tag << " " << set.TYPE;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const std::string_view label = labels[i];
                EXPECT_FALSE(SHOWNLABEL(label).empty()) << tag << " " << BUTTONNAMEOF(results[i]);
                EXPECT_EQ(shown.emplace(results[i], SHOWNLABEL(label)).first->second,
                          SHOWNLABEL(label))
                    << tag << " " << set.TYPE << " " << label;
                EXPECT_NE(label.find('&'), std::string_view::npos) << tag << " " << label;
                EXPECT_EQ(label.find('&'), label.rfind('&')) << tag << " " << label;
            }
        }
        std::set<std::string_view> icons;
        for (const std::uint32_t icon :
             {MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION})
            EXPECT_TRUE(icons.insert(ICONWORD(words, icon | MB_OK)).second) << tag << " " << icon;
        EXPECT_FALSE(icons.contains("")) << tag;
        EXPECT_EQ(ICONWORD(words, MB_YESNO), "") << tag;     // no icon
        EXPECT_EQ(ICONWORD(words, 0xF0 | MB_OK), "") << tag; // no such icon
        EXPECT_FALSE(words.KEYS.empty()) << tag;
        EXPECT_FALSE(words.CLOSE.empty()) << tag;
        for (const std::string &name : split(std::string(words.NAMES), ' ')) {
            const auto [where, added] = named.emplace(name, words.TAG);
            EXPECT_TRUE(added) << name << " names " << where->second << " and " << tag;
        }
        EXPECT_EQ(split(std::string(words.NAMES), ' ').at(0), lowercase(tag)) << tag;
        EXPECT_TRUE(LABELSOF(words, 0x0F).empty()) << tag; // no such set
    }
}

TEST(Words, TheAmpersandMarksTheLetter) {
    const struct {
        const char *MARKED;
        const char *SHOWN;
        char32_t LETTER; // 0: none
    } cases[] = {
        {"a&b", "ab", U'b'},   {"&X", "X", U'x'},         {"x", "x", 0},
        {"x&", "x", 0},        {"(&Y)", "(Y)", U'y'},     {"&Ж", "Ж", U'ж'},
        {"a&Éb", "aÉb", U'é'}, {"a &b c", "a b c", U'b'}, {"", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SHOWNLABEL(c.MARKED), c.SHOWN) << c.MARKED;
        EXPECT_EQ(MNEMONICOF(c.MARKED), c.LETTER) << c.MARKED;
    }
}

// The letters of the boxes, in the scripts that the tables use; characters
// without case stay as they are.
TEST(Words, LettersInUpperAndLowerCase) {
    const struct {
        char32_t UPPER, LOWER;
    } pairs[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'À', U'à'}, {U'Þ', U'þ'}, {U'Ā', U'ā'}, {U'Ķ', U'ķ'},
        {U'Ĺ', U'ĺ'}, {U'Ň', U'ň'}, {U'Ŋ', U'ŋ'}, {U'Ŷ', U'ŷ'}, {U'Ÿ', U'ÿ'}, {U'Ź', U'ź'},
        {U'Ž', U'ž'}, {U'Α', U'α'}, {U'Ω', U'ω'}, {U'Ё', U'ё'}, {U'Ѓ', U'ѓ'}, {U'Џ', U'џ'},
        {U'А', U'а'}, {U'Я', U'я'}, {U'Ş', U'ş'}, {U'Ő', U'ő'}, {U'Ř', U'ř'}, {U'Ą', U'ą'},
    };
    for (const auto &[upper, lower] : pairs) {
        EXPECT_EQ(LOWERCASE(upper), lower) << static_cast<unsigned long>(upper);
        EXPECT_EQ(UPPERCASE(lower), upper) << static_cast<unsigned long>(lower);
        EXPECT_EQ(LOWERCASE(lower), lower) << static_cast<unsigned long>(lower);
        EXPECT_EQ(UPPERCASE(upper), upper) << static_cast<unsigned long>(upper);
    }
    EXPECT_EQ(LOWERCASE(U'İ'), U'i');
    EXPECT_EQ(UPPERCASE(U'ı'), U'ı'); // the dotless i has its I in no table
    for (const char32_t same : {U'×', U'÷', U'ς', U'1', U'(', U'は', U'א', U'ع', U'中'}) {
        EXPECT_EQ(LOWERCASE(same), same) << static_cast<unsigned long>(same);
        EXPECT_EQ(UPPERCASE(same), same) << static_cast<unsigned long>(same);
    }
}

// On every box of every table: a letter for each button, which the boxes
// find again in either case. A letter repeats on a box only where Windows'
// own labels repeat it (words.py refuses to give one that a button before
// has), and the key table says what it presses then.
TEST(Words, EveryBoxHasALetterForEachButton) {
    for (const BOXWORDS &words : LANGUAGES()) {
        for (const BUTTONSET &set : BUTTONSETS) {
            for (const std::string_view label : LABELSOF(words, set.TYPE)) {
                const char32_t letter = MNEMONICOF(label);
                EXPECT_NE(letter, 0u) << words.TAG << " " << label;
                EXPECT_EQ(LOWERCASE(UPPERCASE(letter)), letter) << words.TAG << " " << label;
            }
        }
    }
}

// The wording that a face asks once for a box: its buttons in the set's
// order, each with the label as shown and its letters, the English one
// from the English box; and what Esc gives, the icon's word, the hint's.
TEST(Words, TheWholeWordingOfEveryBox) {
    for (const BOXWORDS &words : LANGUAGES()) {
        for (const BUTTONSET &set : BUTTONSETS) {
            for (const std::uint32_t icon : {0u, MB_ICONSTOP, MB_ICONINFORMATION}) {
                const std::string what = std::string(words.TAG) + " " + std::to_string(set.TYPE);
                const BOXWORDING wording = WORDINGOF(words, set.TYPE | icon);
                const BOXWORDING inEnglish = WORDINGOF(english(), set.TYPE | icon);
                const std::span<const std::int32_t> results = BUTTONSOF(set.TYPE);
                const std::span<const std::string_view> labels = LABELSOF(words, set.TYPE | icon);
                ASSERT_EQ(wording.BUTTONS.size(), results.size()) << what;
                ASSERT_EQ(labels.size(), results.size()) << what;
                for (std::size_t i = 0; i < results.size(); ++i) {
                    const BUTTONWORDING &button = wording.BUTTONS[i];
                    EXPECT_EQ(button.RESULT, results[i]) << what;
                    EXPECT_EQ(button.MARKED, labels[i]) << what;
                    const std::size_t at = button.MARKED.find('&');
                    ASSERT_NE(at, std::string_view::npos) << what;
                    EXPECT_EQ(button.SHOWN, std::string(button.MARKED.substr(0, at)) +
                                                std::string(button.MARKED.substr(at + 1)))
                        << what;
                    EXPECT_EQ(button.MNEMONIC, MNEMONICOF(button.MARKED)) << what;
                    EXPECT_EQ(button.ENGLISHMNEMONIC, inEnglish.BUTTONS[i].MNEMONIC) << what;
                }
                EXPECT_EQ(wording.ESCAPE, set.ESCAPE) << what;
                EXPECT_EQ(wording.ICON, ICONWORD(words, icon)) << what;
                EXPECT_EQ(wording.KEYS, words.KEYS) << what;
                EXPECT_EQ(wording.CLOSE, words.CLOSE) << what;
                EXPECT_EQ(wording.RIGHTTOLEFT, words.RIGHTTOLEFT) << what;
            }
        }
        const BOXWORDING unknown = WORDINGOF(words, 0x0F);
        EXPECT_TRUE(unknown.BUTTONS.empty()) << words.TAG;
        EXPECT_EQ(unknown.ESCAPE, 0) << words.TAG;
    }
}

// The key table's rows for every language and button set, each by the key
// rules: a box's own letters first, then the English initials; other
// letters press nothing. So where a box's own letter is another button's
// English initial, that letter presses the button whose own letter it is.
TEST(Words, TheKeyTableCoversEveryLanguageByTheKeyRules) {
    std::map<std::pair<std::string, std::uint32_t>, std::map<char32_t, std::int32_t>> letters;
    std::set<std::pair<std::string, std::uint32_t>> entered;
    for (const KEYROW &row : KEYTABLE(KEY_TABLE)) {
        const std::string what = row.LANGUAGE + " " + std::to_string(row.BUTTONSET) + " " + row.KEY;
        const BOXWORDS *words = tableOf(row.LANGUAGE);
        ASSERT_NE(words, nullptr) << what;
        if (row.KEY == "Enter") {
            EXPECT_EQ(row.RESULT, BUTTONSOF(row.BUTTONSET).front()) << what;
            entered.insert({row.LANGUAGE, row.BUTTONSET});
            continue;
        }
        if (row.KEY == "Esc") {
            EXPECT_EQ(row.RESULT, ESCAPERESULTOF(row.BUTTONSET)) << what;
            continue;
        }
        std::size_t at = 0;
        const char32_t key = LOWERCASE(NEXTCHARACTER(row.KEY, at));
        ASSERT_EQ(at, row.KEY.size()) << what << ": one character";
        std::int32_t expected = 0;
        for (const bool own : {true, false})
            for (const BUTTONWORDING &button : WORDINGOF(*words, row.BUTTONSET).BUTTONS)
                if (expected == 0 && key == (own ? button.MNEMONIC : button.ENGLISHMNEMONIC))
                    expected = button.RESULT;
        EXPECT_EQ(row.RESULT, expected) << what;
        letters[{row.LANGUAGE, row.BUTTONSET}][key] = row.RESULT;
    }
    for (const BOXWORDS &words : LANGUAGES()) {
        for (const BUTTONSET &set : BUTTONSETS) {
            const std::pair<std::string, std::uint32_t> box{std::string(words.TAG), set.TYPE};
            EXPECT_TRUE(entered.contains(box)) << words.TAG << " " << set.TYPE;
            // Every letter of the box, its own and the English ones.
            for (const BUTTONWORDING &button : WORDINGOF(words, set.TYPE).BUTTONS)
                for (const char32_t letter : {button.MNEMONIC, button.ENGLISHMNEMONIC})
                    EXPECT_TRUE(letters[box].contains(letter))
                        << words.TAG << " " << set.TYPE << " "
                        << static_cast<unsigned long>(letter);
        }
    }
}

// The language of a locale's name or a language tag. A case whose table is
// not there is left out.
TEST(Words, TheLanguageOfAName) {
    const struct {
        const char *NAME;
        const char *TAG; // null: none
    } cases[] = {
        {"", nullptr},
        {"C", nullptr},
        {"POSIX", nullptr},
        {"C.UTF-8", nullptr},
        {"c", nullptr},
        {"x", nullptr},
        {"xxxx_YY", nullptr},
        {"russian", nullptr},
        {".UTF-8", nullptr},
        {"@latin", nullptr},
        {"_-@.", nullptr},
        {"../ru", nullptr},
        {"sr_RS.UTF-8", nullptr},
        {"sr-Cyrl-RS", nullptr},
        {"qaa_ZZ.UTF-8", nullptr}, // a language of private use, which no table may take
        {"qtz", nullptr},
        {"nn_NO.UTF-8", nullptr},
        {"en", "en"},
        {"en_GB.ISO-8859-15@euro", "en"},
        {"EN-us", "en"},
        {"ru_RU.KOI8-R", "ru"},
        {"ru_UA.UTF-8", "ru"},
        {"ru-Cyrl-RU", "ru"},
        {"RU", "ru"},
        {"ru_RU.UTF-8@something", "ru"},
        {"ru-RU-x-private", "ru"},
        {"de_AT.UTF-8", "de"},
        {"de-CH-1996", "de"},
        {"de_DE@euro", "de"},
        {"ca_ES.UTF-8@valencia", "ca"},
        {"ast_ES.UTF-8", "ast"},
        {"eo", "eo"},
        {"eo.UTF-8", "eo"},
        {"ja_JP.eucJP", "ja"},
        {"ko_KR.EUC-KR", "ko"},
        {"nb_NO.ISO-8859-1", "nb"},
        {"no_NO", "nb"},
        {"sr_RS@latin", "sr-Latn"},
        {"sr_ME.UTF-8@latin", "sr-Latn"},
        {"sr-Latn", "sr-Latn"},
        {"sr-Latn-RS", "sr-Latn"},
        {"zh", "zh-CN"},
        {"zh_CN.GB18030", "zh-CN"},
        {"zh-Hans-CN", "zh-CN"},
        {"zh_SG.UTF-8", "zh-CN"},
        {"zh-Hant", "zh-TW"},
        {"zh-Hant-HK", "zh-TW"},
        {"zh_HK.BIG5-HKSCS", "zh-TW"},
        {"zh_TW", "zh-TW"},
        {"he_IL.UTF-8", "he"},
        {"ar_EG.UTF-8", "ar"},
    };
    for (const auto &c : cases) {
        if (c.TAG != nullptr && tableOf(c.TAG) == nullptr)
            continue;
        const BOXWORDS *words = WORDSFORNAME(c.NAME);
        EXPECT_EQ(words != nullptr ? words->TAG : "none", c.TAG != nullptr ? c.TAG : "none")
            << c.NAME;
    }
    // Every table answers to its tag in any case, its other names, its
    // locale, and the tag with a region of its language's own.
    for (const BOXWORDS &words : LANGUAGES()) {
        const std::string tag(words.TAG);
        std::vector<std::string> names = split(std::string(words.NAMES), ' ');
        names.insert(names.end(), {tag, uppercase(tag), tag + "-x-private"});
        if (tag.find('-') == std::string::npos)
            names.insert(names.end(), {tag + "-ZZ", tag + "_ZZ.UTF-8", tag + "_ZZ@euro"});
        for (const std::string &name : names)
            EXPECT_EQ(WORDSFORNAME(name), &words) << name;
    }
}

// The languages that a Linux user prefers, as GNU gettext reads them.
TEST(Words, ThePreferredLanguagesAsGettextReadsThem) {
    const struct {
        const char *LANGUAGE;
        const char *MESSAGES;
        std::vector<std::string_view> PREFERRED;
    } cases[] = {
        {"", "de_DE.UTF-8", {"de_DE.UTF-8"}},
        // LANGUAGE's list alone: the locale's name is not tried after it.
        {"pt_BR:pt:en", "de_DE.UTF-8", {"pt_BR", "pt", "en"}},
        {"::ja::", "en_US", {"ja"}},
        {":", "de_DE.UTF-8", {}},
        {"xx", "de_DE.UTF-8", {"xx"}},
        // Up to an entry C or POSIX, which is English.
        {"C:de", "de_DE.UTF-8", {}},
        {"xx:de:POSIX:fr", "en_US.UTF-8", {"xx", "de"}},
        {"c:C.UTF-8:de", "en_US.UTF-8", {"c", "C.UTF-8", "de"}}, // neither is C
        // Nothing in the C locale.
        {"ru", "C", {}},
        {"ru", "C.UTF-8", {"ru"}}, // a locale of its own, not C
        {"ru", "POSIX", {}},
        {"ru", "", {}},
        {"", "", {}},
        {"uk", "Cx", {"uk"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PREFERREDLANGUAGES(c.LANGUAGE, c.MESSAGES), c.PREFERRED)
            << c.LANGUAGE << " " << c.MESSAGES;
}

// tests/languages.tsv: the same user's settings on Linux and in a browser
// give the same table, where the table is there.
TEST(Words, TheSameUserGetsTheSameLanguageEverywhere) {
    std::ifstream table(LANGUAGE_TABLE);
    ASSERT_TRUE(table.is_open()) << LANGUAGE_TABLE;
    std::string line;
    bool header = true;
    std::size_t checked = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line.front() == '#' || std::exchange(header, false))
            continue;
        std::vector<std::string> fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 6u) << line;
        for (std::string &field : fields)
            if (field == "-")
                field.clear();
        if (tableOf(fields[5]) == nullptr)
            continue;
        // The locale of messages as setlocale looks it up.
        std::string messages;
        for (const std::size_t variable : {1u, 2u, 3u})
            if (messages.empty())
                messages = fields[variable];
        EXPECT_EQ(FIRSTSPOKEN(PREFERREDLANGUAGES(fields[0], messages)).TAG, fields[5]) << line;
        const std::vector<std::string> browser = split(fields[4], ',');
        const std::vector<std::string_view> listed(browser.begin(), browser.end());
        EXPECT_EQ(FIRSTSPOKEN(listed).TAG, fields[5]) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

} // namespace
