// Whether a Qt box can be shown here, found out without Qt: the program loads
// the Qt module only when this says yes.
#pragma once

// Whether a Qt dialog can be shown here: a display that opens, or a Qt
// platform that needs none (such as offscreen) chosen in the environment. A
// connection to the display stays open until CLOSEDISPLAYPROBE.
bool QTDISPLAYAVAILABLE();

// Closes that connection: once Qt has its own, or when there is no Qt.
void CLOSEDISPLAYPROBE();
