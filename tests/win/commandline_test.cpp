// The first argument as the program takes it from its real command line: this
// test program starts itself with an exact command line and reads back what
// it found.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

struct Found {
    int count;
    std::string first;
};

Found startWith(std::wstring commandLine) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring report = std::wstring(folder) + L"boltomozg-arguments.txt";
    DeleteFileW(report.c_str());
    SetEnvironmentVariableW(L"BOLTOMOZG_ARGUMENTS_TO", report.c_str());

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"BOLTOMOZG_ARGUMENTS_TO", nullptr);
    if (!started)
        return {-100, "could not start"};
    // A deadline for a hang only: the report is read once the child has ended.
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!ended)
        return {-300, "did not end within 60 s"};

    std::ifstream in(report.c_str(), std::ios::binary);
    Found found{-200, ""};
    in >> found.count;
    in.get();
    std::ostringstream rest;
    rest << in.rdbuf();
    found.first = rest.str();
    return found;
}

TEST(PlatformArguments, ComeFromTheExactCommandLine) {
    struct Case {
        std::wstring line;
        int count;
        std::string first;
    };
    const std::vector<Case> cases = {
        {L"boltomozg", 0, ""},
        {L"boltomozg /?", 1, "/?"},
        {L"boltomozg \"/?\"", 1, "/?"},
        {L"boltomozg /he\"\"lp x", 2, "/help"},
        {L"\"C:\\Program Files\\Bolt omozg\\Boltomozg.exe\" /?", 1, "/?"},
        {L"boltomozg \"/? \"", 1, "/? "},
        {L"boltomozg \"\"", 1, ""},
        // The C run-time would make this a"b and c: here the backslash is ordinary.
        {L"boltomozg a\\\"b c", 1, "a\\b c"},
        {L"boltomozg \u041F\u0440\u0438\u0432\u0435\u0442", 1, "Привет"},
        {L"boltomozg \xD800!", 1, "\xEF\xBF\xBD!"},
    };
    for (const Case &c : cases) {
        const Found found = startWith(c.line);
        EXPECT_EQ(found.count, c.count);
        EXPECT_EQ(found.first, c.first);
    }
}

} // namespace
