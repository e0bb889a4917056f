// The words of the user's language, for every box that the Linux program
// draws itself, Qt's and the terminal's alike: the user's settings read as
// a gettext program reads them.
#pragma once

#include "words.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The name of the locale of messages that a program's setlocale(LC_ALL, "")
// sets: LC_ALL, LC_MESSAGES or LANG as given ("C" for POSIX); "C" where any
// category names a locale that the system lacks, for setlocale then fails
// whole and leaves the C locale.
std::string MESSAGESLOCALE();

// One of glibc's aliases of locale names: "german" for "de_DE.ISO-8859-1".
struct LOCALEALIAS {
    std::string_view ALIAS;
    std::string_view VALUE;
};

// The aliases in TEXT, the text of glibc's locale.alias, read as glibc reads
// it; they point into TEXT.
std::vector<LOCALEALIAS> ALIASESOF(std::string_view TEXT);

// NAME as ALIASES expand it, the alias in any case; NAME itself where it is
// no alias.
std::string_view ALIASED(std::span<const LOCALEALIAS> ALIASES, std::string_view NAME);

// The table that a user of LANGUAGE and the locale of messages MESSAGES
// speaks, as gettext finds a catalogue: the first of PREFERREDLANGUAGES,
// each name expanded by ALIASES, that the table has; English otherwise.
const BOXWORDS &WORDSFORUSER(std::string_view LANGUAGE, std::string_view MESSAGES,
                             std::span<const LOCALEALIAS> ALIASES);

// WORDSFORUSER of this process's LANGUAGE, its locale of messages and the
// system's aliases.
const BOXWORDS &USERWORDS();
