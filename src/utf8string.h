// A UTF-8 string that owns its bytes: what the program keeps of its command
// line. Not std::string, whose code would come from the C++ library with its
// exceptions; this one needs nothing but operator new.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

class UTF8STRING {
  public:
    UTF8STRING() = default;
    // A copy of VIEW's bytes.
    explicit UTF8STRING(std::string_view VIEW) : BYTES(new char[VIEW.size()]), SIZE(VIEW.size()) {
        std::copy(VIEW.begin(), VIEW.end(), BYTES.get());
    }

    UTF8STRING(const UTF8STRING &OTHER) : UTF8STRING(std::string_view(OTHER)) {}
    UTF8STRING(UTF8STRING &&) = default;
    UTF8STRING &operator=(const UTF8STRING &OTHER) { return *this = UTF8STRING(OTHER); }
    UTF8STRING &operator=(UTF8STRING &&) = default;
    UTF8STRING &operator=(std::string_view VIEW) { return *this = UTF8STRING(VIEW); }

    operator std::string_view() const { return {BYTES.get(), SIZE}; }
    void clear() {
        BYTES.reset();
        SIZE = 0;
    }
    friend bool operator==(const UTF8STRING &A, std::string_view B) {
        return std::string_view(A) == B;
    }

  private:
    std::unique_ptr<char[]> BYTES;
    std::size_t SIZE = 0;
};
