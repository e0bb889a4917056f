// In the browser the program's argument is the page address's query: the
// text after "?" and before "#", percent-decoded. No query, or an empty one,
// is no argument.
#include "commandline.h"

#include <emscripten.h>

#include <memory>

namespace {

// The query without its "?", as the address holds it: percent-encoded ASCII.
EM_JS(std::size_t, QUERYSIZE, (), { return lengthBytesUTF8(location.search.slice(1)); });
EM_JS(void, COPYQUERY, (char *INTO, std::size_t SIZE),
      { stringToUTF8(location.search.slice(1), INTO, SIZE); });

int HEXDIGIT(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Decodes TEXT in place: "%" and two hex digits give the byte they name, any
// other "%" stays, and "+" is no space. Gives the length of the bytes, which
// are UTF-8 as the address encodes them.
std::size_t PERCENTDECODE(char *TEXT, std::size_t SIZE) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < SIZE; ++i) {
        if (TEXT[i] == '%' && i + 2 < SIZE && HEXDIGIT(TEXT[i + 1]) >= 0 &&
            HEXDIGIT(TEXT[i + 2]) >= 0) {
            TEXT[length++] = static_cast<char>(HEXDIGIT(TEXT[i + 1]) * 16 + HEXDIGIT(TEXT[i + 2]));
            i += 2;
        } else {
            TEXT[length++] = TEXT[i];
        }
    }
    return length;
}

} // namespace

ARGUMENTS PLATFORMARGUMENTS(int, char **) {
    ARGUMENTS arguments;
    const std::size_t size = QUERYSIZE();
    if (size == 0)
        return arguments;
    const std::unique_ptr<char[]> query(new char[size + 1]);
    COPYQUERY(query.get(), size + 1);
    arguments.COUNT = 1;
    arguments.FIRST = UTF8STRING(std::string_view(query.get(), PERCENTDECODE(query.get(), size)));
    return arguments;
}
