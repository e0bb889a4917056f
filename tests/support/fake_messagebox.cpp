#include "fake_messagebox.h"

#include "messagebox.h"

namespace {
Answerer currentAnswer = [](const SHOWNBOX &) { return 0; };
std::vector<SHOWNBOX> boxes;
} // namespace

void scriptBoxes(Answerer answer) {
    currentAnswer = std::move(answer);
    boxes.clear();
}

const std::vector<SHOWNBOX> &shownBoxes() {
    return boxes;
}

void forgetSHOWNBOXes() {
    boxes.clear();
}

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    SHOWNBOX box{LPCAPTION, LPTEXT, UTYPE};
    const std::int32_t result = currentAnswer(box);
    boxes.push_back(std::move(box));
    return result;
}
