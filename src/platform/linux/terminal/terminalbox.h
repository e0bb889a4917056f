// A message box drawn in the terminal, for when no graphical display is there.
#pragma once

#include <cstdint>
#include <string>

// Same contract as MESSAGEBOX. Standard input must be a terminal, and the box
// is drawn on it: through standard output where that is the same terminal,
// through the controlling terminal where standard output goes elsewhere, and
// to standard output where neither is. Without a terminal, at the end of
// input, or where the box cannot be written (said once on standard error), no
// box is shown and the result is 0.
std::int32_t TERMINALMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                                std::uint32_t UTYPE);

// Whether a terminal box can be shown: standard input is a terminal and what
// the box is drawn on is not thrown away.
bool TERMINALAVAILABLE();
