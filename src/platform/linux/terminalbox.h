// A message box drawn in the terminal, for when no graphical display is there.
#pragma once

#include <cstdint>
#include <string>

// Same contract as MESSAGEBOX. Standard input must be a terminal; without one,
// or at the end of input, no box can be shown and the result is 0.
std::int32_t TERMINALMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                                std::uint32_t UTYPE);
