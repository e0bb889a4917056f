// Every way through the conversation, found by running the real script with
// each of a question's buttons in turn, for the tools and the tests that need
// the whole of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SHOWNBOX {
    std::string CAPTION;
    std::string TEXT;
    std::uint32_t STYLE;
};

// One run of the conversation: its answers to its questions, in order, and
// the boxes it showed. A run that LOOPED came back to a box that it had shown
// before, its last, and was not followed further.
struct EXPLOREDRUN {
    std::vector<std::int32_t> ANSWERS;
    std::vector<SHOWNBOX> BOXES;
    bool LOOPED = false;
};

// Runs the conversation answering its questions with ANSWERS and its remarks
// with OK; a question after the answers have run out gets 0, which ends it.
using RUNWITH = std::function<std::vector<SHOWNBOX>(const std::vector<std::int32_t> &ANSWERS)>;
// The results of the buttons that a box of the given style word has.
using BUTTONSWITH = std::function<std::vector<std::int32_t>(std::uint32_t STYLE)>;

// Every run that answers each of its questions with one of its buttons and
// ends at an end of the conversation or at a loop, in the order found.
std::vector<EXPLOREDRUN> EXPLORE(const RUNWITH &RUN, const BUTTONSWITH &BUTTONS);
