#include "runtime.h"

#include <cstdint>
#include <initializer_list>

std::size_t FAILUREREPORT(char *REPORT, std::size_t SIZE, std::string_view KIND,
                          std::string_view MESSAGE, const void *ADDRESS) {
    // As wide as a pointer, in upper case: 8 digits in a 32-bit program.
    char digits[2 * sizeof(void *)];
    auto value = reinterpret_cast<std::uintptr_t>(ADDRESS);
    for (std::size_t i = sizeof digits; i-- > 0; value >>= 4)
        digits[i] = "0123456789ABCDEF"[value & 0xF];
    const std::string_view where(digits, sizeof digits);

    // What fits, and the length of it all, as snprintf counts.
    std::size_t length = 0;
    const auto put = [&](std::string_view PART) {
        for (const char c : PART) {
            if (length + 1 < SIZE)
                REPORT[length] = c;
            ++length;
        }
    };
    const auto line = [&](std::initializer_list<std::string_view> PARTS) {
        for (const std::string_view part : PARTS)
            put(part);
        put("\r\n");
    };
    line({"An unhandled exception occurred at $", where, ":"});
    line({KIND, ": ", MESSAGE});
    line({"  $", where});
    line({});
    if (SIZE > 0)
        REPORT[length < SIZE ? length : SIZE - 1] = '\0';
    return length;
}
