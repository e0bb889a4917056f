#include "key_table.h"

#include "messagebox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

std::vector<KEYROW> KEYTABLE(const std::string &PATH) {
    const std::map<std::string, std::uint32_t> sets = {
        {"OK", MB_OK}, {"OKCancel", MB_OKCANCEL}, {"AbortRetryIgnore", MB_ABORTRETRYIGNORE},
        {"YesNo", MB_YESNO}};
    const std::map<std::string, std::int32_t> results = {
        {"-", 0},       {"OK", IDOK},         {"Cancel", IDCANCEL}, {"Abort", IDABORT},
        {"Retry", IDRETRY}, {"Ignore", IDIGNORE}, {"Yes", IDYES},       {"No", IDNO}};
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
