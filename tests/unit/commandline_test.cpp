// How a Windows command line splits, and what its first argument is.
#include "commandline.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    std::u16string line;
    int count;
    std::string first; // UTF-8; only looked at when count > 0
};

TEST(CommandLine, SplitsAsTheRulesSay) {
    const std::vector<SplitCase> cases = {
        {u"", -1, ""},
        {u"   \t ", -1, ""},
        {u"prog", 0, ""},
        {u"  prog  ", 0, ""},
        {u"prog /?", 1, "/?"},
        {u"prog \"/?\"", 1, "/?"},
        {u"prog /\"?\"", 1, "/?"},
        {u"prog /he\"\"lp", 1, "/help"},
        {u"prog \"/? \"", 1, "/? "},
        {u"\"C:\\Program Files\\Bolt\\Boltomozg.exe\" /?", 1, "/?"},
        {u"prog \"\"", 1, ""},
        {u"prog \"\" /?", 2, ""},
        {u"prog a /?", 2, "a"},
        {u"prog \"\"\"a b\"", 1, "a b"},   // of three quotes the first two pair
        {u"prog \"a\"\"b c\"", 1, "ab c"}, // a pair inside quotes keeps them on
        {u"prog \"unbalanced rest", 1, "unbalanced rest"},
        {u"prog a\"b c\"d e", 2, "ab cd"},
        {u"prog back\\\"slash x\"", 1, "back\\slash x"}, // the backslash quotes nothing
        {u"prog /?\"", 1, "/?"},                         // a last quote is dropped
        {u"prog \u00A0/?", 1, "\u00A0/?"},               // no-break space is ordinary
        {u"prog\u00A0/?", 0, ""},
        {u"prog \u041F\u0440\u0438\u0432\u0435\u0442 /?", 2, "Привет"},
        {u"prog \U0001F600", 1, "\U0001F600"},
        {u"prog \xD800x", 1, "\xEF\xBF\xBDx"}, // an unpaired surrogate
        {u"prog \xDC00", 1, "\xEF\xBF\xBD"},
        {u"prog \xD800", 1, "\xEF\xBF\xBD"},
    };
    for (const SplitCase &c : cases) {
        const ARGUMENTS arguments = ARGUMENTSFROMCOMMANDLINE(c.line);
        EXPECT_EQ(arguments.COUNT, c.count) << UTF8FROMUTF16(c.line);
        if (c.count > 0) {
            EXPECT_EQ(arguments.FIRST, c.first) << UTF8FROMUTF16(c.line);
        }
    }
}

TEST(CommandLine, EveryControlCharacterSeparates) {
    for (char16_t separator = 1; separator <= 33; ++separator) {
        const std::u16string line =
            u"prog" + std::u16string(1, separator) + u"/?" + std::u16string(1, separator) + u"x";
        const ARGUMENTS arguments = ARGUMENTSFROMCOMMANDLINE(line);
        if (separator <= 32) {
            EXPECT_EQ(arguments.COUNT, 2) << "code " << int(separator);
            EXPECT_EQ(arguments.FIRST, "/?") << "code " << int(separator);
        } else {
            EXPECT_EQ(arguments.COUNT, 0) << "code " << int(separator) << " is no separator";
        }
    }
    // Inside quotes a separator belongs to the argument.
    EXPECT_EQ(ARGUMENTSFROMCOMMANDLINE(u"prog \"a\tb\nc\"").FIRST, "a\tb\nc");
    // Code 0 is an ordinary character.
    EXPECT_EQ(ARGUMENTSFROMCOMMANDLINE(std::u16string(u"prog a\0b", 8)).FIRST,
              std::string("a\0b", 3));
}

TEST(CommandLine, ArgumentsNeverHoldAQuote) {
    const std::u16string line = u"\"p r\"og \"\"\" \"\"\"\" a\"\"\"b\" \"\"\"\"\"c";
    for (const std::u16string &token : SPLITCOMMANDLINE(line))
        EXPECT_EQ(token.find(u'"'), std::u16string::npos) << UTF8FROMUTF16(token);
    EXPECT_EQ(SPLITCOMMANDLINE(line).front(), u"p rog");
}

} // namespace
