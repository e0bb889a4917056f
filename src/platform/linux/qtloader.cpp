#include "qtmodule.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The folder of the running program, with its final slash.
std::string PROGRAMFOLDER() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return "";
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

const QTMODULE *LOADQTMODULE(std::string &WHY) {
    const std::string folder = PROGRAMFOLDER();
    if (folder.empty()) {
        WHY = "the program's folder is unknown (/proc/self/exe)";
        return nullptr;
    }
    // Beside the program in its build folder; installed, where the install
    // rules put it relative to the program (QTMODULEFROMPROGRAM).
    const std::string beside = folder + QTMODULEFILE;
    const std::string installed = folder + QTMODULEFROMPROGRAM + "/" + QTMODULEFILE;
    const std::string &path = access(beside.c_str(), F_OK) == 0 ? beside : installed;
    if (access(path.c_str(), F_OK) != 0) {
        WHY = "the Qt module is not installed (" + installed + ")";
        return nullptr;
    }
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        WHY = dlerror();
        return nullptr;
    }
    if (void *table = dlsym(module, QTMODULETABLE))
        return static_cast<const QTMODULE *>(table);
    WHY = path + " has no " + QTMODULETABLE;
    dlclose(module);
    return nullptr;
}
