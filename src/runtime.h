// What the platform's run-time does around the main routine: an uncaught
// failure is reported in a box captioned "Error" and the process ends with 217.
#pragma once

#include <functional>
#include <string>

constexpr int EXITFAILURE = 217;

// Runs MAINROUTINE; gives the process exit code: 0, or 217 after a failure.
int RUNTIME(const std::function<void()> &MAINROUTINE);

// The report's text for a failure of the given kind, caught at ADDRESS.
std::string FAILUREREPORT(const std::string &KIND, const std::string &MESSAGE, const void *ADDRESS);
