// A whole run of the program: any argument vector, as a POSIX system hands it
// over (any bytes), and any answer to each box: a button of its set, 0, any
// other 32-bit value, or memory running out inside the box. Every box shown
// must be the one that the conversation's table gives for the answers so far,
// nothing may follow the end, and the exit code is 0, or 217 after a failure
// with the "Error" box last.
#include "check.h"
#include "commandline.h"
#include "conversation_table.h"
#include "fake_messagebox.h"
#include "program.h"
#include "runtime.h"
#include "script/conversation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

namespace {

struct Answer {
    bool outOfMemory;
    std::int32_t result;
};

// The fuzzer's bytes, taken from the front.
class Bytes {
  public:
    Bytes(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return at == size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }

    // One byte per box: below 0x80 a button of the box, by its number; up to
    // 0xEF a small value from -8 to 103, every button of every set among
    // them; up to 0xFD the next four bytes as any 32-bit value; 0xFE and 0xFF
    // memory running out. Past the end, the first button, so that every run
    // ends.
    Answer answer(std::uint32_t style) {
        const std::span<const std::int32_t> buttons = BUTTONSOF(style);
        if (empty())
            return {false, buttons.empty() ? 0 : buttons.front()};
        const std::uint8_t b = next();
        if (b < 0x80)
            return {false, buttons.empty() ? 0 : buttons[b % buttons.size()]};
        if (b < 0xF0)
            return {false, b - 0x88};
        if (b < 0xFE) {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value |= std::uint32_t{next()} << 8 * i;
            return {false, static_cast<std::int32_t>(value)};
        }
        return {true, 0};
    }

  private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
};

struct Call {
    SHOWNBOX box;
    Answer answer;
};

bool isAbout(const SHOWNBOX &box) {
    return box.CAPTION == "О программе" && box.STYLE == 0x40;
}

// Whether `box` is the table's box `id`, as the conversation shows it.
bool isBox(const SHOWNBOX &box, const std::string &id) {
    const ExpectedBox &expected = conversationTable().boxes.at(id);
    return box.CAPTION == PROGRAM_NAME && box.TEXT == expected.text && box.STYLE == expected.style;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes bytes(data, size);

    // The argument vector: 1 to 4 elements, each up to a zero byte.
    std::vector<std::string> arguments = {"boltomozg"};
    for (int count = bytes.next() % 4; count > 0; --count) {
        std::string argument;
        while (!bytes.empty()) {
            const char c = static_cast<char>(bytes.next());
            if (c == '\0')
                break;
            argument += c;
        }
        arguments.push_back(argument);
    }
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<Call> calls;
    scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
        calls.push_back({box, bytes.answer(box.STYLE)});
        if (calls.back().answer.outOfMemory)
            throw std::bad_alloc();
        return calls.back().answer.result;
    });
    PARAMSTR1.clear();
    const int exitCode = RUNTIME(
        [&] { PROGRAMMAIN(PLATFORMARGUMENTS(static_cast<int>(arguments.size()), argv.data())); });

    CHECK(PARAMSTR1 == (arguments.size() > 1 ? arguments[1] : std::string()));
    const bool help = arguments.size() > 1 && (arguments[1] == "/?" || arguments[1] == "/help");

    // Along the table: `current` is the box that must come next, "" the end.
    std::string current = help ? "About" : "B01";
    std::size_t i = 0;
    for (; !current.empty(); ++i) {
        CHECK(i < calls.size());
        const Call &call = calls[i];
        if (current == "About") {
            CHECK(isAbout(call.box));
        } else {
            CHECK(isBox(call.box, current));
        }
        if (call.answer.outOfMemory) {
            // The failure leaves the conversation; only its report follows.
            CHECK(i + 2 == calls.size());
            const SHOWNBOX &report = calls[i + 1].box;
            CHECK(report.CAPTION == "Error" && report.STYLE == 0);
            CHECK(report.TEXT.find("\r\nEOutOfMemory: Out of memory\r\n") != std::string::npos);
            CHECK(exitCode == EXITFAILURE);
            return 0;
        }
        if (current == "About") {
            current.clear();
        } else {
            const ExpectedBox &box = conversationTable().boxes.at(current);
            // A remark goes on whatever it gave; a question only on a button.
            const auto next = box.next.find(box.isQuestion() ? call.answer.result : IDOK);
            current = next == box.next.end() ? "" : next->second;
        }
    }
    CHECK(i == calls.size());
    CHECK(exitCode == 0);
    return 0;
}
