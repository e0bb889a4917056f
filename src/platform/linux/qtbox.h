// A message box as a Qt dialog, for a Linux desktop.
#pragma once

#include <cstdint>
#include <string>

class QApplication;

// Whether a Qt dialog can be shown here: a display that opens, or a Qt
// platform that needs none (such as offscreen) chosen in the environment.
bool QTDISPLAYAVAILABLE();

// The one application object of the run, made on first use.
QApplication &QTAPPLICATION();

// Same contract as MESSAGEBOX: the buttons in the Windows order, the first
// the default, Esc and the close control as on Windows.
std::int32_t QTMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                          std::uint32_t UTYPE);
