// Whether a Qt box can be shown here, found out without Qt: the program loads
// the Qt module only when this says yes.
#pragma once

#include <functional>
#include <string>

// Whether Qt has the platform plugin NAME; where it has not, or Qt cannot be
// asked, WHY says so. Asked only for a display that answers.
using QTPLUGINCHECK = std::function<bool(const std::string &NAME)>;

// Whether a Qt dialog can be shown here: the display that opens, or the first
// platform of QT_QPA_PLATFORM that is sure to start (which QT_QPA_PLATFORM is
// then set to), each only where Qt has its plugin. Where a display or
// platform was asked for and none starts, WHY says so; it stays empty where
// none was asked for. A connection to the display stays open until
// CLOSEDISPLAYPROBE; a Wayland one is Qt's once chosen.
bool QTDISPLAYAVAILABLE(std::string &WHY, const QTPLUGINCHECK &HASPLUGIN);

// Closes that connection: once Qt has its own, or when there is no Qt.
void CLOSEDISPLAYPROBE();
