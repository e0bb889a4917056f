// The main routine: the help switches decide between the About box and the
// conversation.
#pragma once

#include "commandline.h"

#include <string>

// A copy of the first command-line argument, set only when there is one.
extern std::string PARAMSTR1;

void PROGRAMMAIN(const ARGUMENTS &ARGS);
