// The page's subtitles (src/words/subtitles/TAG.tsv, as subtitles.py reads
// them) against the boxes that the program itself shows: every line of every
// box, caption and text, of every way through the conversation and of the
// About box has its subtitle in every language of them, and every subtitle
// is of a line that some box shows.
#include "exploration.h"
#include "fake_messagebox.h"
#include "program.h"
#include "script/conversation.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each language with the lines that it subtitles.
const std::vector<std::pair<std::string, std::vector<std::string>>> SUBTITLED = {
#include "subtitles.inc"
};

void addLines(std::set<std::string> &lines, const SHOWNBOX &box) {
    lines.insert(box.CAPTION);
    std::size_t start = 0;
    for (std::size_t end; (end = box.TEXT.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(box.TEXT.substr(start, end - start));
    lines.insert(box.TEXT.substr(start));
    lines.erase(""); // an empty line is subtitled by an empty one
}

// The lines of every box that the program shows.
std::set<std::string> shownLines() {
    std::set<std::string> lines;
    const auto run = [](const std::vector<std::int32_t> &answers) {
        std::size_t next = 0;
        scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
            if ((box.STYLE & MB_TYPEMASK) == 0)
                return IDOK;
            return next < answers.size() ? answers[next++] : 0;
        });
        CONVERSATION();
        return shownBoxes();
    };
    const auto buttonsOf = [](std::uint32_t style) {
        const std::span<const std::int32_t> buttons = BUTTONSOF(style);
        return std::vector<std::int32_t>(buttons.begin(), buttons.end());
    };
    std::set<std::string> texts;
    for (const EXPLOREDRUN &explored : EXPLORE(run, buttonsOf)) {
        for (const SHOWNBOX &box : explored.BOXES) {
            texts.insert(box.TEXT);
            addLines(lines, box);
        }
    }
    EXPECT_EQ(texts.size(), 63u) << "the exploration saw every box";
    scriptBoxes([](const SHOWNBOX &) { return IDOK; });
    PROGRAMMAIN(ARGUMENTSFROMCOMMANDLINE(u"prog /?"));
    EXPECT_EQ(shownBoxes().size(), 1u) << "the About box";
    for (const SHOWNBOX &box : shownBoxes())
        addLines(lines, box);
    return lines;
}

std::string listed(const std::set<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += "\n  " + line;
    return text;
}

TEST(Subtitles, EveryBoxHasItsAndEveryOneIsOfABox) {
    const std::set<std::string> shown = shownLines();
    ASSERT_FALSE(SUBTITLED.empty()) << "no language of subtitles (src/words/subtitles)";
    for (const auto &[tag, subtitled] : SUBTITLED) {
        const std::set<std::string> lines(subtitled.begin(), subtitled.end());
        std::set<std::string> lacking, ofNoBox;
        for (const std::string &line : shown)
            if (!lines.contains(line))
                lacking.insert(line);
        for (const std::string &line : lines)
            if (!shown.contains(line))
                ofNoBox.insert(line);
        EXPECT_TRUE(lacking.empty()) << tag << ": no subtitle for" << listed(lacking);
        EXPECT_TRUE(ofNoBox.empty()) << tag << ": a subtitle of no box's line" << listed(ofNoBox);
    }
}

} // namespace
