// A message box as a Qt dialog, for a Linux desktop: the Qt module's code
// (qtmodule.h).
#pragma once

#include <cstdint>
#include <string>

class QApplication;

// The one application object of the run, made on first use.
QApplication &QTAPPLICATION();

// Same contract as MESSAGEBOX: the buttons in the Windows order, the first
// the default, Esc and the close control as on Windows.
std::int32_t QTMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                          std::uint32_t UTYPE);
