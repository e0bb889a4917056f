// Whether a Qt box can be shown here, found out without Qt: the program loads
// the Qt module only when this says yes.
#pragma once

#include <string>

// Whether a Qt dialog can be shown here: the display that opens, or the first
// platform of QT_QPA_PLATFORM that is sure to start (which QT_QPA_PLATFORM is
// then set to). Where a display or platform was asked for and none starts,
// WHY says so; it stays empty where none was asked for. A connection to the
// display stays open until CLOSEDISPLAYPROBE.
bool QTDISPLAYAVAILABLE(std::string &WHY);

// Closes that connection: once Qt has its own, or when there is no Qt.
void CLOSEDISPLAYPROBE();
