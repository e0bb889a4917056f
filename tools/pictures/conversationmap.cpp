// Writes the map of the whole conversation as a Graphviz DOT file, found by
// running the real script with a MESSAGEBOX that answers every question with
// each of its buttons in turn.
#include "exploration.h"
#include "messagebox.h"
#include "script/conversation.h"
#include "utf8.h"
#include "words.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::int32_t> ANSWERS; // for the questions of the current run
std::size_t NEXTANSWER = 0;
std::vector<SHOWNBOX> SHOWN;

// A box's colour on the map by its icon, in the key's order.
struct ICON {
    std::uint32_t STYLE;
    const char *COLOUR;
};
constexpr ICON ICONS[] = {
    {MB_ICONQUESTION, "#cfe0fb"},
    {MB_ICONINFORMATION, "#d7ecd3"},
    {MB_ICONEXCLAMATION, "#fbe7ae"},
    {MB_ICONSTOP, "#f6c9c4"},
    {0, "#ffffff"},
};

std::string LOWERCASED(std::string_view TEXT) {
    std::string lower;
    for (std::size_t at = 0; at < TEXT.size();) {
        char utf8[4];
        lower.append(utf8, APPENDUTF8(utf8, LOWERCASE(NEXTCHARACTER(TEXT, at))));
    }
    return lower;
}

// An icon's name in the key: the boxes' own word for it, in the
// conversation's language and in English.
std::string ICONNAME(std::uint32_t STYLE) {
    if (STYLE == 0)
        return "без значка (no icon)";
    return LOWERCASED(ICONWORD(WORDSOF("ru"), STYLE)) + " (" +
           LOWERCASED(ICONWORD(WORDSOF("en"), STYLE)) + ")";
}

const ICON &ICONOF(std::uint32_t STYLE) {
    for (const ICON &icon : ICONS)
        if (icon.STYLE == (STYLE & MB_ICONMASK))
            return icon;
    return ICONS[std::size(ICONS) - 1];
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

// What the map shows, for its key.
struct SHOWN_ON_MAP {
    std::set<std::uint32_t> ICONS;
    std::set<std::int32_t> PRESSED; // the answers that label arrows
    bool REMARKS = false;           // arrows from boxes with OK alone, unlabelled
    bool ENDS = false;
};

// The map's key, as an HTML-like label: the colours of the icons that the
// map shows, then its arrows and ends.
std::string KEY(const SHOWN_ON_MAP &MAP) {
    std::string rows = "<TR><TD COLSPAN=\"2\"><B>Как читать карту (key)</B></TD></TR>";
    const auto row = [&rows](const std::string &LEFT, const std::string &RIGHT) {
        rows += "<TR>" + LEFT + "<TD ALIGN=\"LEFT\">" + RIGHT + "</TD></TR>";
    };
    for (const ICON &icon : ICONS)
        if (MAP.ICONS.count(icon.STYLE) != 0)
            row("<TD BGCOLOR=\"" + std::string(icon.COLOUR) +
                    "\" BORDER=\"1\" FIXEDSIZE=\"TRUE\" WIDTH=\"40\" HEIGHT=\"16\"></TD>",
                "значок: " + ICONNAME(icon.STYLE));
    if (!MAP.PRESSED.empty()) {
        std::string names;
        for (const std::int32_t result : MAP.PRESSED)
            names += (names.empty() ? "" : ", ") + std::string(BUTTONNAMEOF(result));
        const std::int32_t sample = MAP.PRESSED.count(IDYES) != 0 ? IDYES : *MAP.PRESSED.begin();
        row("<TD>→ " + std::string(BUTTONNAMEOF(sample)) + "</TD>",
            "нажатая кнопка (the button pressed):<BR ALIGN=\"LEFT\"/>" + names +
                "<BR ALIGN=\"LEFT\"/>");
    }
    if (MAP.REMARKS)
        row("<TD>→</TD>", "OK, единственная кнопка (OK, the only button)");
    if (MAP.ENDS)
        row("<TD>конец</TD>", "разговор окончен (the end)");
    return "<<TABLE BORDER=\"1\" COLOR=\"#999999\" CELLBORDER=\"0\" CELLSPACING=\"2\" "
           "CELLPADDING=\"5\">" +
           rows + "</TABLE>>";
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
    SHOWN_ON_MAP shown;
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
            shown.ICONS.insert(ICONOF(box.STYLE).STYLE);
            std::string label;
            if ((box.STYLE & MB_TYPEMASK) != MB_OK) {
                const std::int32_t answer = run.ANSWERS[answered++];
                shown.PRESSED.insert(answer);
                label = BUTTONNAMEOF(answer);
            } else {
                shown.REMARKS = true;
            }
            std::string edge = i + 1 < run.BOXES.size() ? run.BOXES[i + 1].TEXT : "";
            shown.ENDS = shown.ENDS || edge.empty();
            edge.append(1, '\t').append(label);
            edges.insert({box.TEXT, edge});
        }
    }

    std::printf("digraph conversation {\n"
                "  graph [rankdir=TB, fontname=\"DejaVu Sans\", nodesep=0.25, ranksep=0.35];\n"
                "  node [shape=box, style=\"rounded,filled\", fontname=\"DejaVu Sans\", "
                "fontsize=10];\n"
                "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n");
    // The key first, which puts it left of the first box, at the top.
    std::printf("  key [shape=plaintext, style=\"\", label=%s];\n  {rank=same; key; b1;}\n",
                KEY(shown).c_str());
    for (const auto &[text, n] : number)
        std::printf("  b%d [label=%s, fillcolor=\"%s\"];\n", n, QUOTED(WRAPPED(text)).c_str(),
                    ICONOF(style[text]).COLOUR);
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
