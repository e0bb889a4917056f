// The words of the user's language, for every box that the Linux program
// draws itself, Qt's and the terminal's alike.
#pragma once

#include "words.h"

#include <string>

// The locale named for CATEGORY ("LC_MESSAGES", "LC_CTYPE"): LC_ALL, CATEGORY
// or LANG, the first of them set and not empty, as setlocale looks them up.
std::string LOCALENAME(const char *CATEGORY);

// The first language of the user's that the table has (PREFERREDLANGUAGES
// of LANGUAGE and the locale of messages), English otherwise.
const BOXWORDS &USERWORDS();
