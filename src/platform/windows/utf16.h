// UTF-8 to UTF-16 through the platform's own converter.
#pragma once

#include <string>

// Empty on failure; a std::bad_alloc passes to the caller.
std::wstring WIDEFROMUTF8(const std::string &TEXT);
