#include "runtimefolder.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What Qt takes as it is: a folder of the user's, open to the user alone.
bool USABLE(const std::string &FOLDER) {
    struct stat status = {};
    return !FOLDER.empty() && stat(FOLDER.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 07777) == 0700;
}

std::string VARIABLE(const char *NAME) {
    const char *value = std::getenv(NAME);
    return value != nullptr ? value : "";
}

// The one Qt makes when it has none: "runtime-" and the user's name, in the
// temporary folder.
std::string QTSOWN() {
    std::string temporary = VARIABLE("TMPDIR");
    while (temporary.size() > 1 && temporary.back() == '/')
        temporary.pop_back();
    if (temporary.empty())
        temporary = "/tmp";
    const passwd *user = getpwuid(geteuid());
    return temporary + "/runtime-" + (user != nullptr ? user->pw_name : "");
}

} // namespace

void GIVEQTARUNTIMEFOLDER() {
    if (USABLE(VARIABLE("XDG_RUNTIME_DIR")))
        return;
    for (const std::string &folder :
         {"/run/user/" + std::to_string(geteuid()), QTSOWN(), VARIABLE("HOME")}) {
        if (USABLE(folder)) {
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            return;
        }
    }
}
