// The language of the Linux boxes from any settings: the first byte says
// which of LANGUAGE, LC_ALL, LC_MESSAGES and LANG are set (and whether the
// aliases are the input's own or the system's), their values follow, each
// ended by a zero byte, then the text of the aliases. The locale of messages
// is glibc's setlocale's, the choice is a table's entry (English where the
// locale is C), an alias and its value are words of the aliases' text, and LANGUAGE reads
// as gettext's list: an entry C ends it, and the table chosen, put first,
// is chosen again.
#include "check.h"
#include "userwords.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr const char *SETTINGS[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// The system's aliases, read once.
const std::string &SYSTEMALIASES() {
    static const std::string text = [] {
        std::ostringstream aliases;
        aliases << std::ifstream("/usr/share/locale/locale.alias").rdbuf();
        return aliases.str();
    }();
    return text;
}

bool ISTABLE(const BOXWORDS &WORDS) {
    for (const BOXWORDS &words : LANGUAGES())
        if (&words == &WORDS)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // No category named by the environment that the fuzzer runs in.
    for (bool found = true; found;) {
        found = false;
        for (char **variable = environ; *variable != nullptr; ++variable) {
            const std::string setting = *variable;
            if (setting.rfind("LC_", 0) == 0) {
                unsetenv(setting.substr(0, setting.find('=')).c_str());
                found = true;
                break;
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::size_t at = 0;
    std::string values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        values[i] = input.substr(at, end - at);
        at = std::min(end + 1, input.size());
        if ((data[0] >> i & 1) != 0)
            setenv(SETTINGS[i], values[i].c_str(), 1);
        else
            unsetenv(SETTINGS[i]);
    }
    const std::string_view text = (data[0] & 0x10) != 0 ? input.substr(at) : SYSTEMALIASES();
    const std::vector<LOCALEALIAS> aliases = ALIASESOF(text);
    for (const LOCALEALIAS &alias : aliases)
        for (const std::string_view word : {alias.ALIAS, alias.VALUE}) {
            CHECK(!word.empty() && word.find_first_of(" \t\n\v\f\r") == std::string_view::npos);
            CHECK(word.data() >= text.data() &&
                  word.data() + word.size() <= text.data() + text.size());
        }
    const std::string language = (data[0] & 1) != 0 ? values[0] : "";

    // The locale of messages as setlocale sets it, the process's own left C.
    const std::string messages = MESSAGESLOCALE();
    setlocale(LC_ALL, "");
    const std::string set = setlocale(LC_MESSAGES, nullptr);
    setlocale(LC_ALL, "C");
    CHECK(messages == set);

    const BOXWORDS &chosen = WORDSFORUSER(language, messages, aliases);
    CHECK(ISTABLE(chosen));
    if (messages == "C")
        CHECK(chosen.TAG == "en");
    if (!language.empty())
        CHECK(&WORDSFORUSER(language + ":C:de", messages, aliases) == &chosen);
    if (ALIASED(aliases, chosen.TAG) == chosen.TAG)
        CHECK(&WORDSFORUSER(std::string(chosen.TAG) + ":" + language, messages, aliases) ==
              &chosen);
    return 0;
}
