#include "qtmodule.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <elf.h>
#include <string>
#include <sys/stat.h>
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

// How many bytes the ELF file at PATH says that it holds where it holds
// fewer: the loader maps each segment as its header gives it, and touching a
// page past the file's end kills the process (SIGBUS) instead of failing.
// 0 where the file is whole, or no 64-bit ELF file (dlopen says why).
off_t CUTSHORT(const std::string &PATH) {
    std::FILE *file = std::fopen(PATH.c_str(), "rbe");
    if (file == nullptr)
        return 0;
    struct stat status = {};
    Elf64_Ehdr header = {};
    off_t described = 0;
    if (fstat(fileno(file), &status) == 0 && std::fread(&header, sizeof header, 1, file) == 1 &&
        std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        described = static_cast<off_t>(header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr));
        if (described <= status.st_size &&
            std::fseek(file, static_cast<long>(header.e_phoff), SEEK_SET) == 0) {
            Elf64_Phdr segment = {};
            for (unsigned i = 0;
                 i < header.e_phnum && std::fread(&segment, sizeof segment, 1, file) == 1; ++i)
                described =
                    std::max(described, static_cast<off_t>(segment.p_offset + segment.p_filesz));
        }
    }
    std::fclose(file);
    return described > status.st_size ? described : 0;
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
    if (const off_t described = CUTSHORT(path)) {
        WHY = path + " is cut short: it describes " + std::to_string(described) + " bytes";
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
