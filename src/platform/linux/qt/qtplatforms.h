// Which of Qt's platform plugins are there, asked before Qt starts: Qt ends
// the process when the platform that it is told to use has no plugin.
#pragma once

// Whether a plugin for the platform NAME is where Qt looks for one, and
// loads (its own libraries are there too).
bool QTHASPLATFORM(const char *NAME);
