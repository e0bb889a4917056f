#include "runtime.h"

#include "messagebox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <new>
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

std::string HEXADDRESS(const void *ADDRESS) {
    // As wide as a pointer: 8 digits in a 32-bit program.
    char digits[2 * sizeof(void *) + 1];
    std::snprintf(digits, sizeof digits, "%0*llX", static_cast<int>(2 * sizeof(void *)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(ADDRESS)));
    return digits;
}

} // namespace

std::string FAILUREREPORT(const std::string &KIND, const std::string &MESSAGE,
                          const void *ADDRESS) {
    const std::string where = HEXADDRESS(ADDRESS);
    std::string report = "An unhandled exception occurred at $";
    report += where + ":\r\n";
    report += KIND + ": " + MESSAGE + "\r\n";
    report += "  $" + where + "\r\n";
    report += "\r\n";
    return report;
}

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
        MESSAGEBOX("Error", FAILUREREPORT(kind, message, address), MB_OK);
    } catch (...) {
        // The report could not be shown either; the exit code still tells.
    }
    return EXITFAILURE;
}
