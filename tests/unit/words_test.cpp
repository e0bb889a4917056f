// The table of words as every box that the program draws reads it: the labels
// that the Windows boxes show under each language, their letter keys, the
// icons' words.
#include "messagebox.h"
#include "words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(Words, LabelsAndLettersAreThoseOfTheWindowsBoxes) {
    // By result, IDOK to IDNO, with an & before the letter key.
    const std::vector<std::pair<const char *, std::vector<std::string>>> cases = {
        {"en", {"&OK", "&Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"}},
        {"ru", {"&ОК", "О&тмена", "&Отменить", "По&втор", "&Пропустить", "&Да", "&Нет"}},
    };
    for (const auto &[tag, labels] : cases) {
        const BOXWORDS &words = WORDSOF(tag);
        ASSERT_EQ(words.TAG, tag);
        for (std::int32_t result = IDOK; result <= IDNO; ++result)
            EXPECT_EQ(MARKEDLABEL(words, result), labels[static_cast<std::size_t>(result - 1)])
                << tag << " " << BUTTONNAMEOF(result);
    }
    EXPECT_EQ(SHOWNLABEL("По&втор"), "Повтор");
    EXPECT_EQ(MNEMONICOF("По&втор"), U'в');
    EXPECT_EQ(MNEMONICOF("&Нет"), U'н');
    EXPECT_EQ(MNEMONICOF("OK"), 0u);
}

TEST(Words, IconsHintAndCloseControl) {
    const BOXWORDS &en = WORDSOF("en"), &ru = WORDSOF("ru");
    const std::vector<std::pair<std::uint32_t, std::pair<const char *, const char *>>> icons = {
        {MB_ICONSTOP, {"Error", "Ошибка"}},
        {MB_ICONQUESTION, {"Question", "Вопрос"}},
        {MB_ICONEXCLAMATION, {"Warning", "Внимание"}},
        {MB_ICONINFORMATION, {"Information", "Сведения"}},
        {0, {"", ""}},
    };
    for (const auto &[icon, said] : icons) {
        EXPECT_EQ(ICONWORD(en, icon | MB_YESNO), said.first) << icon;
        EXPECT_EQ(ICONWORD(ru, icon | MB_YESNO), said.second) << icon;
    }
    EXPECT_EQ(ICONWORD(en, 0xF0), ""); // no such icon
    EXPECT_EQ(en.KEYS, "keys");
    EXPECT_EQ(ru.KEYS, "клавиши");
    EXPECT_EQ(en.CLOSE, "Close");
    EXPECT_EQ(ru.CLOSE, "Закрыть");
}

// Every language, the ones to come included: one letter key a label, none
// taken twice on a box, neither by its own labels nor by the English
// initials that press the buttons in every language.
TEST(Words, EveryBoxHasALetterForEachButton) {
    const BOXWORDS &english = WORDSOF("en");
    for (const BOXWORDS &words : LANGUAGES()) {
        for (const std::uint32_t set : {MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNO}) {
            std::set<char32_t> own, initials;
            for (const std::int32_t result : BUTTONSOF(set)) {
                const std::string_view label = MARKEDLABEL(words, result);
                EXPECT_EQ(label.find('&'), label.rfind('&')) << words.TAG << " " << label;
                const char32_t letter = MNEMONICOF(label);
                EXPECT_NE(letter, 0u) << words.TAG << " " << label;
                EXPECT_TRUE(own.insert(letter).second) << words.TAG << " " << label;
                initials.insert(MNEMONICOF(MARKEDLABEL(english, result)));
            }
            if (words.TAG != english.TAG) {
                for (const char32_t letter : own)
                    EXPECT_FALSE(initials.contains(letter)) << words.TAG << " set " << set;
            }
        }
        for (const std::int32_t result : {0, 8, -1})
            EXPECT_EQ(MARKEDLABEL(words, result), "") << result;
    }
    EXPECT_EQ(&WORDSOF("xx"), &english);
    EXPECT_EQ(WORDSFORNAME("ru_RU.UTF-8")->TAG, "ru");
}

} // namespace
