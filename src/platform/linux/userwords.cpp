#include "userwords.h"

#include <cstdlib>

std::string LOCALENAME(const char *CATEGORY) {
    for (const char *variable : {"LC_ALL", CATEGORY, "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "";
}

const BOXWORDS &USERWORDS() {
    const char *language = std::getenv("LANGUAGE");
    const std::string messages = LOCALENAME("LC_MESSAGES");
    return FIRSTSPOKEN(PREFERREDLANGUAGES(language != nullptr ? language : "", messages));
}
