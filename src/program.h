// The main routine: the help switches decide between the About box and the
// conversation.
#pragma once

#include "commandline.h"
#include "utf8string.h"

// A copy of the first command-line argument, set only when there is one.
// Only declared here: defined and initialized once, in program.cpp.
extern UTF8STRING PARAMSTR1; // NOLINT(bugprone-dynamic-static-initializers)

void PROGRAMMAIN(const ARGUMENTS &ARGS);
