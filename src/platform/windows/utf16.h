// UTF-8 to UTF-16 through the platform's own converter.
#pragma once

#include <cstddef>
#include <string_view>

// Writes TEXT in UTF-16 and a NUL to WIDE, which has room for TEXT.size() + 1
// units (no UTF-8 byte gives more than one); gives the units before the NUL.
// Empty on failure.
std::size_t WIDEFROMUTF8(std::string_view TEXT, wchar_t *WIDE);
