// The name of a failure's type for the failure report. The C++ run-time's
// general demangler is two thirds of the program's code in the browser; the
// report only ever names a class, so this one reads class names alone:
// "St13runtime_error" is std::runtime_error, "N8failures10UnexpectedE" is
// failures::Unexpected. Anything else keeps its mangled name.
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <string>

namespace {

// Reads <length><identifier> at TEXT; gives false where there is none.
bool SOURCENAME(const char *&TEXT, std::string &OUT) {
    std::size_t length = 0;
    while (*TEXT >= '0' && *TEXT <= '9')
        length = length * 10 + static_cast<std::size_t>(*TEXT++ - '0');
    if (length == 0 || std::strlen(TEXT) < length)
        return false;
    if (!OUT.empty())
        OUT += "::";
    OUT.append(TEXT, length);
    TEXT += length;
    return true;
}

// A class name: one source name, "St" and one, or "N" [St] source names "E".
bool CLASSNAME(const char *TEXT, std::string &OUT) {
    const bool nested = *TEXT == 'N';
    TEXT += nested;
    if (std::strncmp(TEXT, "St", 2) == 0) {
        OUT = "std";
        TEXT += 2;
    }
    do {
        if (!SOURCENAME(TEXT, OUT))
            return false;
    } while (nested && *TEXT != 'E');
    return *TEXT == (nested ? 'E' : '\0') && (!nested || TEXT[1] == '\0');
}

} // namespace

// As the C++ ABI says, except that only class names are read: status -2 for
// any other name. The result is allocated with malloc; BUFFER is not used.
extern "C" char *__cxa_demangle(const char *MANGLED, char *, std::size_t *LENGTH, int *STATUS) {
    std::string name;
    if (MANGLED == nullptr || !CLASSNAME(MANGLED, name)) {
        if (STATUS != nullptr)
            *STATUS = -2;
        return nullptr;
    }
    char *copy = static_cast<char *>(std::malloc(name.size() + 1));
    if (copy == nullptr) {
        if (STATUS != nullptr)
            *STATUS = -1;
        return nullptr;
    }
    std::memcpy(copy, name.c_str(), name.size() + 1);
    if (LENGTH != nullptr)
        *LENGTH = name.size();
    if (STATUS != nullptr)
        *STATUS = 0;
    return copy;
}
