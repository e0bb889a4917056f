// Any Windows command line: UTF-16 code units as they come, unpaired
// surrogates, control characters and quotes included, up to the 32,767 units
// that Windows passes. Splitting never fails and its tokens obey the rules.
#include "check.h"
#include "commandline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t LONGESTLINE = 32767;

bool isSeparator(char16_t c) {
    return c >= 1 && c <= 32;
}

// The rules of splitting, one character at a time: separators before a token
// are skipped; a lone double quote toggles quoting, a pair of them is dropped
// with quoting kept; an unquoted separator ends the token; anything else is
// copied. Written apart from the program's loop, so that the two can differ.
std::vector<std::u16string> splitByTheRules(std::u16string_view line) {
    std::vector<std::u16string> tokens;
    bool inToken = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (!inToken) {
            if (isSeparator(c))
                continue;
            tokens.emplace_back();
            inToken = true;
            quoted = false;
        }
        if (c == u'"') {
            if (i + 1 < line.size() && line[i + 1] == u'"')
                ++i;
            else
                quoted = !quoted;
        } else if (isSeparator(c) && !quoted) {
            inToken = false;
        } else {
            tokens.back() += c;
        }
    }
    return tokens;
}

// What splitting may not lose or invent: every character that is neither a
// double quote nor a separator, in order.
std::u16string withoutSeparators(std::u16string_view text, bool dropQuotes) {
    std::u16string kept;
    for (const char16_t c : text)
        if (!isSeparator(c) && !(dropQuotes && c == u'"'))
            kept += c;
    return kept;
}

enum class Quoting { WHOLE, WHERENEEDED, SEPARATORSONLY };

// A command line that must split back into `tokens`.
std::u16string joined(const std::vector<std::u16string> &tokens, Quoting quoting) {
    std::u16string line;
    for (const std::u16string &token : tokens) {
        if (!line.empty())
            line += u' ';
        bool plain = !token.empty();
        for (const char16_t c : token)
            plain = plain && !isSeparator(c);
        if (quoting == Quoting::WHOLE || (quoting == Quoting::WHERENEEDED && !plain)) {
            line += u'"' + token + u'"';
        } else if (token.empty()) {
            line += u"\"\""; // a pair alone: an empty token
        } else {
            // Quotes opened and closed around each run of separators, inside
            // the token.
            bool open = false;
            for (const char16_t c : token) {
                if (isSeparator(c) != open) {
                    line += u'"';
                    open = !open;
                }
                line += c;
            }
            if (open)
                line += u'"';
        }
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // In a buffer of exactly its length, with no terminating zero, so that a
    // read past the end is caught.
    std::vector<char16_t> units(std::min(size / 2, LONGESTLINE));
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::u16string_view line(units.data(), units.size());

    const std::vector<std::u16string> tokens = SPLITCOMMANDLINE(line);
    CHECK(tokens == splitByTheRules(line));

    std::u16string all;
    for (const std::u16string &token : tokens) {
        CHECK(token.find(u'"') == std::u16string::npos);
        all += token;
    }
    CHECK(withoutSeparators(all, false) == withoutSeparators(line, true));

    // The arguments come from the same splitting: the count, and the first.
    const ARGUMENTS arguments = ARGUMENTSFROMCOMMANDLINE(line);
    CHECK(arguments.COUNT == static_cast<int>(tokens.size()) - 1);
    CHECK(arguments.FIRST == (tokens.size() > 1 ? UTF8FROMUTF16(tokens[1]) : std::string()));

    for (const Quoting quoting : {Quoting::WHOLE, Quoting::WHERENEEDED, Quoting::SEPARATORSONLY})
        CHECK(SPLITCOMMANDLINE(joined(tokens, quoting)) == tokens);
    return 0;
}
