#include "runtime.h"

#include "messagebox.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

namespace {

std::string TYPENAME(const std::type_info *TYPE) {
    if (TYPE == nullptr)
        return "Exception";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(TYPE->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : TYPE->name();
}

} // namespace

int RUNTIME(const std::function<void()> &MAINROUTINE) {
    // The code address reported is where the failure left the program: the
    // return address into the caller of the run-time.
    const void *address = __builtin_extract_return_addr(__builtin_return_address(0));
    std::string kind;
    std::string message;
    try {
        MAINROUTINE();
        return 0;
    } catch (const std::bad_alloc &) {
        kind = "EOutOfMemory";
        message = "Out of memory";
    } catch (const std::exception &failure) {
        kind = TYPENAME(&typeid(failure));
        message = failure.what();
    } catch (...) {
        kind = TYPENAME(abi::__cxa_current_exception_type());
        message = "Unknown failure";
    }
    try {
        std::string report(FAILUREREPORT(nullptr, 0, kind, message, address), '\0');
        FAILUREREPORT(report.data(), report.size() + 1, kind, message, address);
        MESSAGEBOX("Error", report.c_str(), MB_OK);
    } catch (...) {
        // The report could not be shown either; the exit code still tells.
    }
    return EXITFAILURE;
}
