#include "fake_messagebox.h"

#include "messagebox.h"

namespace {
Answerer currentAnswer = [](const ShownBox &) { return 0; };
std::vector<ShownBox> boxes;
} // namespace

void scriptBoxes(Answerer answer) {
    currentAnswer = std::move(answer);
    boxes.clear();
}

const std::vector<ShownBox> &shownBoxes() {
    return boxes;
}

void forgetShownBoxes() {
    boxes.clear();
}

std::int32_t MESSAGEBOX(const char *LPCAPTION, const char *LPTEXT, std::uint32_t UTYPE) {
    ShownBox box{LPCAPTION, LPTEXT, UTYPE};
    const std::int32_t result = currentAnswer(box);
    boxes.push_back(std::move(box));
    return result;
}
