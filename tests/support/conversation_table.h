// The expected conversation, read from the table kept beside the tests, and
// the ways through it that the table alone gives.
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

// One box on a way through the table, with the button that leads on.
struct TableStep {
    std::string id;
    std::uint32_t style;
    std::int32_t answer;
    bool isQuestion() const { return (style & MB_TYPEMASK) != 0; }
};

// Every way from the greeting to an end of the conversation, by the table
// alone. Retry on B02 back to the greeting, the only way back, is left out,
// so that every way ends.
const std::vector<std::vector<TableStep>> &everyWayThrough();
