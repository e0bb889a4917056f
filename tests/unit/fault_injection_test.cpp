// Faults of the platform injected at every box of every run, the process run
// whole through the run-time and the main routine: a box that cannot be shown
// (0), results that no button gives, and memory running out inside a box.
#include "conversation_table.h"
#include "fake_messagebox.h"
#include "program.h"
#include "runtime.h"
#include "script/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// A way through the conversation as a run of the process: its command line
// and its boxes, each with the button that leads on.
struct Walk {
    std::u16string commandLine;
    std::vector<TableStep> steps;
};

std::string describe(const Walk &run) {
    std::string text;
    for (const TableStep &step : run.steps) {
        text += step.id;
        if (step.isQuestion())
            text += '=' + std::to_string(step.answer);
        text += ' ';
    }
    return text;
}

// Every conversation without the loop, from the table alone, and the About box.
const std::vector<Walk> &everyRun() {
    static const std::vector<Walk> runs = [] {
        std::vector<Walk> all;
        for (const std::vector<TableStep> &way : everyWayThrough())
            all.push_back({u"prog", way});
        all.push_back({u"prog /?", {{"About", 0x40, IDOK}}});
        return all;
    }();
    return runs;
}

std::string idOf(const SHOWNBOX &box) {
    if (box.CAPTION == "О программе" && box.STYLE == 0x40)
        return "About";
    if (box.CAPTION == "Error" && box.STYLE == 0)
        return "Error";
    const auto found = conversationTable().idOfText.find(box.TEXT);
    if (box.CAPTION != PROGRAM_NAME || found == conversationTable().idOfText.end() ||
        conversationTable().boxes.at(found->second).style != box.STYLE)
        return "unknown box: " + box.CAPTION + " / " + box.TEXT;
    return found->second;
}

std::vector<std::string> idsOf(const std::vector<SHOWNBOX> &shown) {
    std::vector<std::string> ids;
    ids.reserve(shown.size());
    for (const SHOWNBOX &box : shown)
        ids.push_back(idOf(box));
    return ids;
}

std::vector<std::string> firstIds(const Walk &run, std::size_t count) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count && i < run.steps.size(); ++i)
        ids.push_back(run.steps[i].id);
    return ids;
}

// Runs the process along `run`, except that box number `at` (from 0) is
// answered by `fault`; `report` answers the "Error" box. Boxes past the end of
// the run get their first button, so a run that wrongly goes on shows more.
int runWithFault(
    const Walk &run, std::size_t at,
    // The fault and the report's answer: two answers, told apart at every call.
    const std::function<std::int32_t()> &fault, // NOLINT(bugprone-easily-swappable-parameters)
    const std::function<std::int32_t()> &report = [] { return IDOK; }) {
    std::size_t call = 0;
    scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
        const std::size_t i = call++;
        if (box.CAPTION == "Error")
            return report();
        if (i == at)
            return fault();
        if (i < run.steps.size())
            return run.steps[i].answer;
        const std::span<const std::int32_t> buttons = BUTTONSOF(box.STYLE);
        return buttons.empty() ? 0 : buttons.front();
    });
    PARAMSTR1.clear();
    return RUNTIME([&] { PROGRAMMAIN(ARGUMENTSFROMCOMMANDLINE(run.commandLine)); });
}

TEST(FaultInjection, TheRunsCoverTheWholeTable) {
    // A broken walk would leave the tests below with less to check: the
    // runs show every box of the table and take every transition but those
    // back to the greeting (the loop, left out), and the About box's.
    std::set<std::string> reached;
    std::set<std::pair<std::string, std::int32_t>> taken;
    for (const Walk &run : everyRun())
        for (const TableStep &step : run.steps) {
            reached.insert(step.id);
            taken.insert({step.id, step.answer});
        }
    std::set<std::string> boxes = {"About"};
    std::set<std::pair<std::string, std::int32_t>> transitions = {{"About", IDOK}};
    for (const auto &[id, box] : conversationTable().boxes) {
        boxes.insert(id);
        for (const auto &[answer, next] : box.next)
            if (next != "B01")
                transitions.insert({id, answer});
    }
    EXPECT_EQ(reached, boxes);
    EXPECT_EQ(taken, transitions);
}

TEST(FaultInjection, AFailedOrUnexpectedResultEndsAQuestionAndIsPassedOverOnARemark) {
    std::vector<std::int32_t> results = {
        // No box could be shown.
        0,
        // No button's result: negative, just past IDNO, a button's value with
        // higher bits set, and the extremes.
        -1, -IDYES, 8, 0x100 | IDYES, 0x10000 | IDOK, INT32_MIN, INT32_MIN | IDNO, INT32_MAX};
    // The results of the other button sets: each button's, where the box
    // has no such button.
    for (const BUTTONNAME &button : BUTTONNAMES)
        results.push_back(button.RESULT);
    for (const Walk &run : everyRun()) {
        for (std::size_t at = 0; at < run.steps.size(); ++at) {
            const TableStep &step = run.steps[at];
            const std::span<const std::int32_t> buttons = BUTTONSOF(step.style);
            for (const std::int32_t result : results) {
                if (std::find(buttons.begin(), buttons.end(), result) != buttons.end())
                    continue; // the box's own button: an answer, not a fault
                const int exitCode = runWithFault(run, at, [&] { return result; });
                const std::vector<std::string> expected =
                    firstIds(run, step.isQuestion() ? at + 1 : run.steps.size());
                EXPECT_EQ(exitCode, 0) << describe(run) << "result " << result << " at " << at;
                EXPECT_EQ(idsOf(shownBoxes()), expected)
                    << describe(run) << "result " << result << " at box " << at;
            }
        }
    }
}

TEST(FaultInjection, MemoryRunningOutInABoxIsReportedAndExitsWith217) {
    struct ReportCase {
        const char *name;
        std::function<std::int32_t()> answer;
        bool shown;
    };
    const std::vector<ReportCase> reports = {
        {"the report answered", [] { return IDOK; }, true},
        {"the report could not be shown", [] { return 0; }, true},
        // The report box runs out of memory too: it is not shown, 217 still.
        {"no memory for the report", []() -> std::int32_t { throw std::bad_alloc(); }, false},
    };
    for (const ReportCase &report : reports) {
        for (const Walk &run : everyRun()) {
            for (std::size_t at = 0; at < run.steps.size(); ++at) {
                const int exitCode = runWithFault(
                    run, at, []() -> std::int32_t { throw std::bad_alloc(); }, report.answer);
                std::vector<std::string> expected = firstIds(run, at);
                if (report.shown)
                    expected.push_back("Error");
                EXPECT_EQ(exitCode, 217) << report.name << "; " << describe(run) << "at " << at;
                const std::vector<SHOWNBOX> &shown = shownBoxes();
                ASSERT_EQ(idsOf(shown), expected)
                    << report.name << "; " << describe(run) << "at box " << at;
                if (report.shown) {
                    EXPECT_NE(shown.back().TEXT.find("\r\nEOutOfMemory: Out of memory\r\n"),
                              std::string::npos)
                        << shown.back().TEXT;
                }
            }
        }
    }
}

} // namespace
