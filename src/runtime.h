// What the platform's run-time does around the main routine: an uncaught
// failure is reported in a box captioned "Error" and the process ends with 217.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

constexpr int EXITFAILURE = 217;

// Runs MAINROUTINE; gives the process exit code: 0, or 217 after a failure.
int RUNTIME(const std::function<void()> &MAINROUTINE);

// The report's text for a failure of the given kind, caught at ADDRESS, as
// snprintf writes: at most SIZE - 1 characters and a NUL into REPORT. Gives the
// whole report's length. It needs no memory of its own, so that it can report
// memory running out.
std::size_t FAILUREREPORT(char *REPORT, std::size_t SIZE, std::string_view KIND,
                          std::string_view MESSAGE, const void *ADDRESS);
