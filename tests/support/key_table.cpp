#include "key_table.h"

#include "messagebox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

std::vector<KEYROW> KEYTABLE(const std::string &PATH) {
    // A set by its buttons' names joined ("OKCancel"), a result by its
    // button's name, "-" where the box stays.
    std::map<std::string, std::uint32_t> sets;
    for (const BUTTONSET &set : BUTTONSETS) {
        std::string name;
        for (const std::int32_t button : BUTTONSOF(set.TYPE))
            name += BUTTONNAMEOF(button);
        sets[name] = set.TYPE;
    }
    std::map<std::string, std::int32_t> results = {{"-", 0}};
    for (const BUTTONNAME &button : BUTTONNAMES)
        results[button.NAME] = button.RESULT;
    std::vector<KEYROW> rows;
    std::ifstream table(PATH);
    EXPECT_TRUE(table.is_open()) << PATH;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string set, language, key, result;
        std::getline(fields, set, '\t');
        std::getline(fields, language, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, result, '\t');
        const bool known = sets.contains(set) && results.contains(result) && !key.empty();
        EXPECT_TRUE(known) << PATH << ": " << line;
        if (known)
            rows.push_back({sets.at(set), language, key, results.at(result)});
    }
    EXPECT_FALSE(rows.empty()) << PATH;
    return rows;
}
