// A message box drawn in the terminal, for when no graphical display is there.
#pragma once

#include <cstdint>
#include <string>

// Same contract as MESSAGEBOX. Standard input must be a terminal; without one,
// at the end of input, or where the box cannot be written to standard output,
// no box is shown and the result is 0.
std::int32_t TERMINALMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                                std::uint32_t UTYPE);

// Whether a terminal box can be shown: standard input is a terminal and
// standard output is not thrown away.
bool TERMINALAVAILABLE();
