// The fuzz targets' check of what must hold: where it does not, the run stops
// with the condition and its place, and libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void checkFailed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: %s does not hold\n", file, line, condition);
    std::abort(); // libFuzzer keeps the input that got here
}

#define CHECK(condition) ((condition) ? void() : checkFailed(#condition, __FILE__, __LINE__))
