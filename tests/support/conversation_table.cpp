#include "conversation_table.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

std::int32_t resultOfButton(const std::string &name) {
    for (const BUTTONNAME &button : BUTTONNAMES)
        if (name == button.NAME)
            return button.RESULT;
    throw std::runtime_error("no button is called " + name);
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

namespace {

void walk(const std::string &id, std::vector<TableStep> &way, std::set<std::string> &onWay,
          std::vector<std::vector<TableStep>> &all) {
    const ExpectedBox &box = conversationTable().boxes.at(id);
    onWay.insert(id);
    for (const auto &[result, next] : box.next) {
        if (onWay.contains(next))
            continue;
        way.push_back({id, box.style, result});
        if (next.empty())
            all.push_back(way);
        else
            walk(next, way, onWay, all);
        way.pop_back();
    }
    onWay.erase(id);
}

} // namespace

const std::vector<std::vector<TableStep>> &everyWayThrough() {
    static const std::vector<std::vector<TableStep>> ways = [] {
        std::vector<std::vector<TableStep>> all;
        std::vector<TableStep> way;
        std::set<std::string> onWay;
        walk("B01", way, onWay, all);
        return all;
    }();
    return ways;
}
