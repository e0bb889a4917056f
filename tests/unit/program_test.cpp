// The main routine through the run-time, as the process runs it: the help
// switches, the About box, the exit codes and the failure report.
#include "fake_messagebox.h"
#include "program.h"
#include "runtime.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace failures {
struct Unexpected : std::logic_error {
    using std::logic_error::logic_error;
};
} // namespace failures

namespace {

const std::string greeting = "Здравствуйте, можно с Вами познакомиться?";

int runProcess(const std::u16string &commandLine) {
    PARAMSTR1.clear();
    return RUNTIME([&] { PROGRAMMAIN(ARGUMENTSFROMCOMMANDLINE(commandLine)); });
}

TEST(Program, HelpSwitchesDecideBetweenAboutAndConversation) {
    struct Case {
        std::u16string line;
        bool about;
    };
    const std::vector<Case> cases = {
        {u"prog", false},
        {u"", false},
        {u"prog /?", true},
        {u"prog /help", true},
        {u"prog /? more", true},
        {u"prog \"/?\"", true},
        {u"prog /\"?\"", true},
        {u"prog /he\"\"lp", true},
        {u"\"C:\\Program Files\\Bolt\\Boltomozg.exe\" /?", true},
        {u"prog /HELP", false},
        {u"prog /Help", false},
        {u"prog -?", false},
        {u"prog /h", false},
        {u"prog -help", false},
        {u"prog help", false},
        {u"prog \"\"", false},
        {u"prog x /?", false},
        {u"prog \"/? \"", false},
        {u"prog \" /?\"", false},
        {u"prog /?x", false},
        {u"prog /hel", false},
        {u"prog /helpx", false},
        {u"prog \u00A0/?", false},
        {u"prog Справка", false},
    };
    for (const Case &c : cases) {
        scriptBoxes([](const SHOWNBOX &) { return IDOK; });
        EXPECT_EQ(runProcess(c.line), 0);
        const std::vector<SHOWNBOX> &shown = shownBoxes();
        ASSERT_FALSE(shown.empty());
        if (c.about) {
            ASSERT_EQ(shown.size(), 1u) << "the About box alone";
            EXPECT_EQ(shown[0].CAPTION, "О программе");
            EXPECT_EQ(shown[0].STYLE, 0x40u);
        } else {
            EXPECT_EQ(shown[0].TEXT, greeting);
        }
    }
}

TEST(Program, AboutTextHasItsSevenLines) {
    scriptBoxes([](const SHOWNBOX &) { return IDOK; });
    runProcess(u"prog /help");
    ASSERT_EQ(shownBoxes().size(), 1u);
    const std::string text = shownBoxes()[0].TEXT;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Болтомозг");
    EXPECT_EQ(lines[1], "Версия 2.6.x64");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[5], "");
    for (std::size_t credit : {3u, 4u, 6u})
        EXPECT_FALSE(lines[credit].empty()) << "line " << credit + 1;
}

TEST(Program, FirstArgumentIsKeptAsGiven) {
    scriptBoxes([](const SHOWNBOX &) { return 0; });
    runProcess(u"prog \u041F\u0440\u0438\u0432\u0435\u0442 /?");
    EXPECT_EQ(PARAMSTR1, "Привет");
    runProcess(u"prog \"\"");
    EXPECT_EQ(PARAMSTR1, "");
}

TEST(Program, EveryNormalEndExitsWithZero) {
    // The About box could not be shown: still 0, and no conversation.
    scriptBoxes([](const SHOWNBOX &) { return 0; });
    EXPECT_EQ(runProcess(u"prog /?"), 0);
    EXPECT_EQ(shownBoxes().size(), 1u);
    // The conversation ended on a result it does not expect.
    scriptBoxes([](const SHOWNBOX &) { return 0; });
    EXPECT_EQ(runProcess(u"prog"), 0);
    EXPECT_EQ(shownBoxes().size(), 1u);
    // A closing remark.
    scriptBoxes([](const SHOWNBOX &box) { return box.TEXT == greeting ? IDNO : IDABORT; });
    EXPECT_EQ(runProcess(u"prog"), 0);
    EXPECT_EQ(shownBoxes().back().TEXT, "Но ведь мы ещё даже не начали…");
}

TEST(Program, AnUncaughtFailureIsReportedAndExitsWith217) {
    struct Case {
        const char *name;
        std::function<void()> fail;
        std::string kindLine;
    };
    const std::vector<Case> cases = {
        {"out of memory", [] { throw std::bad_alloc(); }, "EOutOfMemory: Out of memory"},
        {"another failure", [] { throw std::runtime_error("boom"); }, "std::runtime_error: boom"},
    };
    const std::string digits = std::to_string(2 * sizeof(void *));
    const std::regex report("An unhandled exception occurred at \\$[0-9A-F]{" + digits +
                            "}:\r\n([^\r\n]*)\r\n(  \\$[0-9A-F]{" + digits + "}\r\n)+\r\n");
    for (const Case &c : cases) {
        int boxes = 0;
        // The failure comes inside the third box of the conversation.
        scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
            if (++boxes == 3)
                c.fail();
            return box.TEXT == greeting ? IDYES : IDOK;
        });
        EXPECT_EQ(runProcess(u"prog"), 217) << c.name;
        const std::vector<SHOWNBOX> &shown = shownBoxes();
        ASSERT_EQ(shown.size(), 3u) << "two boxes answered, then only the report";
        EXPECT_EQ(shown[2].CAPTION, "Error");
        EXPECT_EQ(shown[2].STYLE, 0u);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(shown[2].TEXT, match, report)) << shown[2].TEXT;
        EXPECT_EQ(match[1], c.kindLine);
    }
}

} // namespace
