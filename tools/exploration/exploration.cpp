#include "exploration.h"

#include "messagebox.h"

#include <algorithm>
#include <deque>

namespace {

bool ISQUESTION(const SHOWNBOX &BOX) {
    return (BOX.STYLE & MB_TYPEMASK) != MB_OK;
}

std::size_t QUESTIONSIN(const std::vector<SHOWNBOX> &BOXES) {
    return static_cast<std::size_t>(std::count_if(BOXES.begin(), BOXES.end(), ISQUESTION));
}

} // namespace

std::vector<EXPLOREDRUN> EXPLORE(const RUNWITH &RUN, const BUTTONSWITH &BUTTONS) {
    std::vector<EXPLOREDRUN> found;
    std::deque<std::vector<std::int32_t>> pending = {{}};
    while (!pending.empty()) {
        EXPLOREDRUN run{pending.front(), RUN(pending.front())};
        pending.pop_front();
        const bool ranOut = !run.BOXES.empty() && ISQUESTION(run.BOXES.back()) &&
                            QUESTIONSIN(run.BOXES) == run.ANSWERS.size() + 1;
        if (!ranOut) {
            found.push_back(std::move(run)); // an end of the conversation
            continue;
        }
        const SHOWNBOX &last = run.BOXES.back();
        run.LOOPED = std::any_of(run.BOXES.begin(), run.BOXES.end() - 1,
                                 [&](const SHOWNBOX &box) { return box.TEXT == last.TEXT; });
        if (run.LOOPED) {
            found.push_back(std::move(run));
            continue;
        }
        for (const std::int32_t button : BUTTONS(last.STYLE)) {
            pending.push_back(run.ANSWERS);
            pending.back().push_back(button);
        }
    }
    return found;
}
