#include "conversation_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::int32_t resultOfButton(const std::string &name) {
    static const std::map<std::string, std::int32_t> results = {
        {"OK", 1}, {"Cancel", 2}, {"Abort", 3}, {"Retry", 4}, {"Ignore", 5}, {"Yes", 6}, {"No", 7}};
    return results.at(name);
}

ConversationTable load() {
    std::ifstream in(CONVERSATION_TABLE);
    if (!in)
        throw std::runtime_error("cannot read " CONVERSATION_TABLE);
    ConversationTable table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ExpectedBox box;
        std::string style, next;
        std::getline(fields, box.id, '\t');
        std::getline(fields, style, '\t');
        std::getline(fields, next, '\t');
        std::getline(fields, box.text);
        box.style = static_cast<std::uint32_t>(std::stoul(style, nullptr, 16));
        std::istringstream moves(next);
        std::string move;
        while (moves >> move) {
            const std::size_t arrow = move.find('>');
            std::string target = arrow == std::string::npos ? "" : move.substr(arrow + 1);
            if (target == "end")
                target.clear();
            const std::int32_t result = arrow == 0 || arrow == std::string::npos
                                            ? 1
                                            : resultOfButton(move.substr(0, arrow));
            box.next[result] = target;
        }
        table.idOfText[box.text] = box.id;
        table.boxes[box.id] = box;
    }
    return table;
}

} // namespace

const ExpectedBox &ConversationTable::byText(const std::string &text) const {
    const auto found = idOfText.find(text);
    if (found == idOfText.end())
        throw std::runtime_error("a box that the conversation does not have: " + text);
    return boxes.at(found->second);
}

const ConversationTable &conversationTable() {
    static const ConversationTable table = load();
    return table;
}

std::vector<std::int32_t> buttonsOf(std::uint32_t style) {
    switch (style & MB_TYPEMASK) {
    case 0:
        return {1};
    case 1:
        return {1, 2};
    case 2:
        return {3, 4, 5};
    case 4:
        return {6, 7};
    }
    return {};
}
