// A scripted MESSAGEBOX for the tests: it records every box and answers as
// the test says.
#pragma once

#include "messagebox.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ShownBox {
    std::string caption;
    std::string text;
    std::uint32_t style;
};

using Answerer = std::function<std::int32_t(const ShownBox &)>;

// Forgets the boxes shown so far and answers from now on with `answer`.
void scriptBoxes(Answerer answer);
// The boxes shown so far; the one being answered is added once answered.
const std::vector<ShownBox> &shownBoxes();
void forgetShownBoxes();
