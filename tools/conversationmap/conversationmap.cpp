// Writes the map of the whole conversation as a Graphviz DOT file, found by
// running the real script with a MESSAGEBOX that answers every question with
// each of its buttons in turn.
#include "exploration.h"
#include "messagebox.h"
#include "script/conversation.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> ANSWERS; // for the questions of the current run
std::size_t NEXTANSWER = 0;
std::vector<SHOWNBOX> SHOWN;

const char *COLOUROF(std::uint32_t STYLE) {
    switch (STYLE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return "#f6c9c4";
    case MB_ICONQUESTION:
        return "#cfe0fb";
    case MB_ICONEXCLAMATION:
        return "#fbe7ae";
    }
    return "#d7ecd3";
}

std::string QUOTED(const std::string &TEXT) {
    std::string quoted = "\"";
    for (char c : TEXT) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Breaks a text into lines of about 28 characters at blanks, for the map.
std::string WRAPPED(const std::string &TEXT) {
    std::string wrapped;
    std::size_t column = 0;
    for (char c : TEXT) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (c == ' ' && column >= 28) {
            wrapped += "\n";
            column = 0;
            continue;
        }
        wrapped += c;
        column += starts;
    }
    return wrapped;
}

std::vector<SHOWNBOX> RUN(const std::vector<std::int32_t> &answers) {
    ANSWERS = answers;
    NEXTANSWER = 0;
    SHOWN.clear();
    CONVERSATION();
    return SHOWN;
}

} // namespace

std::int32_t MESSAGEBOX(const char *, const char *LPTEXT, std::uint32_t UTYPE) {
    SHOWN.push_back({"", LPTEXT, UTYPE});
    if ((UTYPE & MB_TYPEMASK) == MB_OK)
        return IDOK;
    // Once the answers run out, 0 ends the conversation at this question.
    return NEXTANSWER < ANSWERS.size() ? ANSWERS[NEXTANSWER++] : 0;
}

int main() {
    std::map<std::string, int> number; // box text -> node number, in order of discovery
    std::map<std::string, std::uint32_t> style;
    std::set<std::pair<std::string, std::string>> edges; // "from", "to\tlabel"
    const auto buttons = [](std::uint32_t STYLE) {
        const auto results = BUTTONSOF(STYLE);
        return std::vector<std::int32_t>(results.begin(), results.end());
    };
    for (const EXPLOREDRUN &run : EXPLORE(RUN, buttons)) {
        std::size_t answered = 0;
        // A run that looped ends with the box it came back to, drawn as the
        // arrow to it.
        const std::size_t from = run.LOOPED ? run.BOXES.size() - 1 : run.BOXES.size();
        for (std::size_t i = 0; i < from; ++i) {
            const SHOWNBOX &box = run.BOXES[i];
            number.emplace(box.TEXT, static_cast<int>(number.size()) + 1);
            style[box.TEXT] = box.STYLE;
            const bool question = (box.STYLE & MB_TYPEMASK) != MB_OK;
            const std::string label = question ? BUTTONNAMEOF(run.ANSWERS[answered++]) : "";
            const std::string to = i + 1 < run.BOXES.size() ? run.BOXES[i + 1].TEXT : "";
            edges.insert({box.TEXT, to + "\t" + label});
        }
    }

    std::printf("digraph conversation {\n"
                "  graph [rankdir=TB, fontname=\"DejaVu Sans\", nodesep=0.25, ranksep=0.35];\n"
                "  node [shape=box, style=\"rounded,filled\", fontname=\"DejaVu Sans\", "
                "fontsize=10];\n"
                "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n");
    for (const auto &[text, n] : number)
        std::printf("  b%d [label=%s, fillcolor=\"%s\"];\n", n, QUOTED(WRAPPED(text)).c_str(),
                    COLOUROF(style[text]));
    // Each end is drawn beside its box, so that no lines cross the map to one.
    int ends = 0;
    for (const auto &[from, toAndLabel] : edges) {
        const std::size_t tab = toAndLabel.find('\t');
        const std::string to = toAndLabel.substr(0, tab);
        const std::string label = toAndLabel.substr(tab + 1);
        std::string attributes;
        if (!label.empty())
            attributes = " [label=" + QUOTED(label) + "]";
        if (to.empty()) {
            ++ends;
            std::printf("  end%d [label=\"конец\", shape=plaintext, style=\"\", fontsize=9];\n",
                        ends);
            std::printf("  b%d -> end%d%s;\n", number[from], ends, attributes.c_str());
        } else {
            std::printf("  b%d -> b%d%s;\n", number[from], number[to], attributes.c_str());
        }
    }
    std::printf("}\n");
    return 0;
}
