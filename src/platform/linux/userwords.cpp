#include "userwords.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

namespace {

// glibc's aliases, where its setlocale and gettext both look them up.
constexpr const char *LOCALEALIASES = "/usr/share/locale/locale.alias";

// White space and case as in the C locale, whatever locale the process has.
bool SPACE(char C) {
    return C == ' ' || (C >= '\t' && C <= '\r');
}

char LOWER(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C;
}

// TEXT without the white space before it, and its first word.
std::string_view FIRSTWORD(std::string_view &TEXT) {
    while (!TEXT.empty() && SPACE(TEXT.front()))
        TEXT.remove_prefix(1);
    std::size_t end = 0;
    while (end < TEXT.size() && !SPACE(TEXT[end]))
        ++end;
    const std::string_view word = TEXT.substr(0, end);
    TEXT.remove_prefix(end);
    return word;
}

// The alias file's text, empty where there is none; read with plain calls,
// which leave nothing behind (a stream's would go through more code, and a
// sanitized build's checks of it write to pipes of their own).
std::string ALIASFILE() {
    std::string text;
    const int fd = open(LOCALEALIASES, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got = 0;
    while (text.size() < (std::size_t{1} << 20) && (got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

bool SAMENAME(std::string_view A, std::string_view B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](char X, char Y) { return LOWER(X) == LOWER(Y); });
}

} // namespace

std::string MESSAGESLOCALE() {
    // The lookup that setlocale makes, the process's own locale left as it is.
    const locale_t all = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (all == static_cast<locale_t>(nullptr))
        return "C";
    std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_MESSAGES), all);
    freelocale(all);
    return name;
}

std::vector<LOCALEALIAS> ALIASESOF(std::string_view TEXT) {
    // Each line's first two words, the line cut at glibc's buffer of 399
    // bytes; a line whose first word starts with # is a comment.
    std::vector<LOCALEALIAS> aliases;
    while (!TEXT.empty()) {
        const std::size_t end = std::min(TEXT.find('\n'), TEXT.size());
        std::string_view line = TEXT.substr(0, std::min<std::size_t>(end, 399));
        TEXT.remove_prefix(std::min(end + 1, TEXT.size()));
        const std::string_view alias = FIRSTWORD(line);
        const std::string_view value = FIRSTWORD(line);
        if (!value.empty() && alias.front() != '#')
            aliases.push_back({alias, value});
    }
    return aliases;
}

std::string_view ALIASED(std::span<const LOCALEALIAS> ALIASES, std::string_view NAME) {
    for (const LOCALEALIAS &alias : ALIASES)
        if (SAMENAME(alias.ALIAS, NAME))
            return alias.VALUE;
    return NAME;
}

const BOXWORDS &WORDSFORUSER(std::string_view LANGUAGE, std::string_view MESSAGES,
                             std::span<const LOCALEALIAS> ALIASES) {
    for (const std::string_view name : PREFERREDLANGUAGES(LANGUAGE, MESSAGES))
        if (const BOXWORDS *words = WORDSFORNAME(ALIASED(ALIASES, name)))
            return *words;
    return LANGUAGES().front();
}

const BOXWORDS &USERWORDS() {
    const char *language = std::getenv("LANGUAGE");
    const std::string aliases = ALIASFILE();
    return WORDSFORUSER(language != nullptr ? language : "", MESSAGESLOCALE(), ALIASESOF(aliases));
}
