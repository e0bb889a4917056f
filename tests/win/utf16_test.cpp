// The message box's texts as the platform converts them to UTF-16.
#include "utf16.h"

#include <gtest/gtest.h>

namespace {

// The conversion into room for one unit a byte and the NUL, which it must write.
std::wstring wideFromUtf8(const std::string &utf8) {
    std::wstring wide(utf8.size() + 1, L'x');
    const std::size_t length = WIDEFROMUTF8(utf8, wide.data());
    EXPECT_LT(length, wide.size());
    EXPECT_EQ(wide[length], L'\0') << "no NUL after " << utf8;
    wide.resize(length);
    return wide;
}

TEST(WideFromUtf8, ConvertsEveryKindOfText) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const std::vector<Case> cases = {
        {"", L""},
        {"OK /?\n", L"OK /?\n"},
        {"Болтомозг", L"\u0411\u043E\u043B\u0442\u043E\u043C\u043E\u0437\u0433"},
        {"… – « » “ ” ё Pentium'ы",
         L"\u2026 \u2013 \u00AB \u00BB \u201C \u201D \u0451 Pentium'\u044B"},
        {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wideFromUtf8(c.utf8), c.wide) << c.utf8;
}

TEST(WideFromUtf8, IllFormedInputDoesNotBreakIt) {
    // The platform substitutes what it cannot decode; nothing is lost around it.
    const std::wstring wide = wideFromUtf8("a\xFF\xC0z");
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide.front(), L'a');
    EXPECT_EQ(wide.back(), L'z');
    for (std::size_t i = 1; i + 1 < wide.size(); ++i)
        EXPECT_EQ(wide[i], L'\xFFFD');
}

} // namespace
