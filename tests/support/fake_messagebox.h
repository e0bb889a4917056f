// A scripted MESSAGEBOX for the tests: it records every box and answers as
// the test says.
#pragma once

#include "exploration.h"
#include "messagebox.h"

#include <cstdint>
#include <functional>
#include <vector>

// The boxes are recorded as the exploration of the script records them
// (SHOWNBOX, tools/exploration).

using Answerer = std::function<std::int32_t(const SHOWNBOX &)>;

// Forgets the boxes shown so far and answers from now on with `answer`.
void scriptBoxes(Answerer answer);
// The boxes shown so far; the one being answered is added once answered.
const std::vector<SHOWNBOX> &shownBoxes();
void forgetSHOWNBOXes();
