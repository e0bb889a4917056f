// The box model as the scripts read it from messagebox.h (src/words/
// boxmodel.py: the tables of words, the tests' tables, the benchmark) is the
// model that the compiler reads there.
#include "messagebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// boxmodel.py's lines, made at build time.
constexpr const char *READ =
#include "boxmodel.inc"
    ;

// The lines of one kind, each as its fields after the kind.
std::vector<std::vector<std::string>> linesOf(const std::string &kind) {
    std::vector<std::vector<std::string>> found;
    std::istringstream lines(READ);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> each;
        std::string field;
        while (std::getline(fields, field, '\t'))
            each.push_back(field);
        if (!each.empty() && each.front() == kind)
            found.emplace_back(each.begin() + 1, each.end());
    }
    return found;
}

std::uint32_t number(const std::string &text) {
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 0));
}

TEST(BoxModel, TheScriptsReadTheResultsAndTheirNames) {
    std::map<std::int32_t, std::string> read;
    for (const auto &fields : linesOf("result")) {
        ASSERT_EQ(fields.size(), 2u);
        read[static_cast<std::int32_t>(number(fields[0]))] = fields[1];
    }
    std::map<std::int32_t, std::string> compiled;
    for (const BUTTONNAME &button : BUTTONNAMES)
        compiled[button.RESULT] = button.NAME;
    EXPECT_EQ(read, compiled);
    for (const auto &[result, name] : read)
        EXPECT_EQ(BUTTONNAMEOF(result), name);
}

TEST(BoxModel, TheScriptsReadTheButtonSets) {
    std::map<std::uint32_t, std::pair<std::string, std::string>> read;
    for (const auto &fields : linesOf("set")) {
        ASSERT_EQ(fields.size(), 3u);
        read[number(fields[0])] = {fields[1], fields[2]};
    }
    std::map<std::uint32_t, std::pair<std::string, std::string>> compiled;
    for (const BUTTONSET &set : BUTTONSETS) {
        std::string buttons;
        for (const std::int32_t result : BUTTONSOF(set.TYPE)) {
            if (!buttons.empty())
                buttons += ' ';
            buttons += BUTTONNAMEOF(result);
        }
        const std::int32_t escape = ESCAPERESULTOF(set.TYPE);
        compiled[set.TYPE] = {buttons, escape != 0 ? BUTTONNAMEOF(escape) : "-"};
    }
    EXPECT_EQ(read, compiled);
}

TEST(BoxModel, TheScriptsReadTheMasksAndTheIcons) {
    std::map<std::string, std::uint32_t> masks;
    for (const auto &fields : linesOf("mask"))
        masks[fields.at(0)] = number(fields.at(1));
    EXPECT_EQ(masks, (std::map<std::string, std::uint32_t>{{"TYPEMASK", MB_TYPEMASK},
                                                           {"ICONMASK", MB_ICONMASK}}));
    // The names are the constants' own, by which the tables of words key
    // the icons' words.
    std::map<std::uint32_t, std::string> icons;
    for (const auto &fields : linesOf("icon"))
        icons[number(fields.at(0))] = fields.at(1);
    EXPECT_EQ(icons, (std::map<std::uint32_t, std::string>{{MB_ICONSTOP, "stop"},
                                                           {MB_ICONQUESTION, "question"},
                                                           {MB_ICONEXCLAMATION, "exclamation"},
                                                           {MB_ICONINFORMATION, "information"}}));
}

TEST(BoxModel, ASetThatTheProgramDoesNotKnowHasNoButtons) {
    // Every value of the style word's set that no set of BUTTONSETS has.
    std::vector<std::uint32_t> unknowns;
    for (std::uint32_t type = 0; type <= MB_TYPEMASK; ++type)
        if (std::none_of(std::begin(BUTTONSETS), std::end(BUTTONSETS),
                         [type](const BUTTONSET &set) { return set.TYPE == type; }))
            unknowns.push_back(type);
    ASSERT_FALSE(unknowns.empty());
    for (const std::uint32_t unknown : unknowns) {
        EXPECT_EQ(BUTTONSETOF(unknown), nullptr) << unknown;
        EXPECT_TRUE(BUTTONSOF(unknown).empty()) << unknown;
        EXPECT_EQ(ESCAPERESULTOF(unknown), 0) << unknown;
    }
    EXPECT_STREQ(BUTTONNAMEOF(0), "");
    EXPECT_STREQ(BUTTONNAMEOF(8), "");
    // The icon and the other bits leave the set as it is.
    EXPECT_EQ(BUTTONSETOF(MB_YESNO | MB_ICONQUESTION), BUTTONSETOF(MB_YESNO));
}

} // namespace
