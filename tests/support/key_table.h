// The key table: the button that a key presses on each button set in each
// language, made from the rules of tests/keys.tsv (key_table.py), for the
// boxes' tests to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KEYROW {
    std::uint32_t BUTTONSET; // MB_OK ...
    std::string LANGUAGE;    // the tag of its table of words
    std::string KEY;         // "Enter", "Esc" or the character typed, in UTF-8
    std::int32_t RESULT;     // IDOK ..., 0 where the box stays
};

// Every row of the table at PATH; a malformed row fails the test that reads it.
std::vector<KEYROW> KEYTABLE(const std::string &PATH);
