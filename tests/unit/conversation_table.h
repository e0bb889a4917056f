// The expected conversation, read from the table kept beside the tests.
#pragma once

#include "messagebox.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ExpectedBox {
    std::string id; // B01..B63
    std::uint32_t style;
    std::string text;
    // Button result -> next box id, "" for the end. A remark has one entry
    // under IDOK that stands for whatever it returns.
    std::map<std::int32_t, std::string> next;
    bool isQuestion() const { return (style & MB_TYPEMASK) != 0; }
};

struct ConversationTable {
    std::map<std::string, ExpectedBox> boxes;
    std::map<std::string, std::string> idOfText;
    const ExpectedBox &byText(const std::string &text) const;
};

const ConversationTable &conversationTable();

// The results that the buttons of a style word give, left to right.
std::vector<std::int32_t> buttonsOf(std::uint32_t style);
