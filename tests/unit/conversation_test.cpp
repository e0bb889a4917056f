// The conversation driven through the real script code, checked against the
// table of boxes kept beside the tests.
#include "conversation_table.h"
#include "exploration.h"
#include "fake_messagebox.h"
#include "script/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>

namespace {

struct Conversation {
    std::vector<std::int32_t> answers; // to its questions, in order
    std::vector<std::string> boxes;    // ids of the boxes shown
};

// Runs the conversation answering its questions with `answers`; remarks get
// IDOK. When the answers run out at a question, that question gets 0.
std::vector<SHOWNBOX> run(const std::vector<std::int32_t> &answers) {
    std::size_t next = 0;
    scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
        if ((box.STYLE & MB_TYPEMASK) == 0)
            return 1;
        return next < answers.size() ? answers[next++] : 0;
    });
    CONVERSATION();
    return shownBoxes();
}

std::string describe(const std::vector<std::int32_t> &answers) {
    std::string text;
    for (std::int32_t answer : answers)
        text += std::to_string(answer) + " ";
    return "answers: " + text;
}

// Every conversation, found by answering each question in turn with each of
// its buttons, as the table gives them. Every box shown is checked against the
// table on the way: caption, text, style and where it leads. The runs that
// come back to a box (Retry on B02) are checked and left out.
std::vector<Conversation> exploreAll() {
    const ConversationTable &table = conversationTable();
    const auto runWith = [](const std::vector<std::int32_t> &answers) { return run(answers); };
    const auto buttonsOf = [](std::uint32_t style) {
        const std::span<const std::int32_t> buttons = BUTTONSOF(style);
        return std::vector<std::int32_t>(buttons.begin(), buttons.end());
    };
    std::vector<Conversation> complete;
    std::size_t loops = 0;
    for (const EXPLOREDRUN &explored : EXPLORE(runWith, buttonsOf)) {
        const std::vector<std::int32_t> &answers = explored.ANSWERS;
        const std::vector<SHOWNBOX> &shown = explored.BOXES;
        Conversation conversation{answers, {}};
        std::size_t answered = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].CAPTION, "Болтомозг") << describe(answers);
            const ExpectedBox &box = table.byText(shown[i].TEXT);
            EXPECT_EQ(shown[i].STYLE, box.style) << box.id;
            conversation.boxes.push_back(box.id);
            const bool last = i + 1 == shown.size();
            if (last && explored.LOOPED)
                break; // the box it came back to
            const std::int32_t result = box.isQuestion() ? answers.at(answered++) : 1;
            const std::string expectedNext = box.next.at(result);
            const std::string actualNext = last ? "" : table.byText(shown[i + 1].TEXT).id;
            EXPECT_EQ(actualNext, expectedNext) << "after " << box.id << " answered " << result;
        }
        EXPECT_EQ(answered, answers.size()) << describe(answers);
        if (explored.LOOPED) {
            ++loops;
            EXPECT_EQ(conversation.boxes.back(), "B01") << describe(answers);
            EXPECT_EQ(answers.back(), IDRETRY) << describe(answers);
        } else {
            complete.push_back(conversation);
        }
    }
    EXPECT_EQ(loops, 1u) << "Retry on B02 is the one way back";
    return complete;
}

TEST(Conversation, EveryPathMatchesTheTable) {
    const std::vector<Conversation> all = exploreAll();
    std::set<std::string> reached;
    std::size_t shortest = 100, longest = 0;
    for (const Conversation &conversation : all) {
        reached.insert(conversation.boxes.begin(), conversation.boxes.end());
        shortest = std::min(shortest, conversation.boxes.size());
        longest = std::max(longest, conversation.boxes.size());
    }
    // As many as the table's own ways through it, and every box of it.
    EXPECT_EQ(all.size(), everyWayThrough().size());
    EXPECT_EQ(reached.size(), conversationTable().boxes.size());
    EXPECT_EQ(shortest, 3u);
    EXPECT_EQ(longest, 23u);
}

TEST(Conversation, WholeConversationsInDomainTerms) {
    struct Case {
        const char *name;
        std::vector<std::int32_t> answers;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"every first button (Enter)",
         {IDYES, IDOK, IDYES, IDYES, IDYES, IDYES},
         {"B01", "B05", "B06", "B09", "B10", "B11", "B12", "B63"}},
        {"every last button", {IDNO, IDIGNORE}, {"B01", "B02", "B04"}},
        {"No, then Abort", {IDNO, IDABORT}, {"B01", "B02", "B03"}},
        {"all the way to the virus questions, Yes on B43",
         {IDYES, IDOK, IDYES, IDYES, IDYES, IDNO, IDRETRY, IDNO, IDRETRY, IDNO, IDYES, IDOK, IDYES},
         {"B01", "B05", "B06", "B09", "B10", "B11", "B12", "B13", "B14", "B33", "B34", "B35",
          "B36", "B50", "B51", "B52", "B37", "B38", "B39", "B41", "B43", "B46", "B47"}},
        {"OK on B58 ends it",
         {IDYES, IDCANCEL, IDNO, IDIGNORE, IDOK, IDYES, IDYES, IDOK},
         {"B01", "B05", "B06", "B07", "B08", "B35", "B36", "B48", "B54", "B56", "B58"}},
        {"Cancel on B58 goes on",
         {IDYES, IDCANCEL, IDNO, IDIGNORE, IDOK, IDNO, IDYES, IDCANCEL, IDNO},
         {"B01", "B05", "B06", "B07", "B08", "B35", "B36", "B48", "B54", "B55", "B56", "B58", "B59",
          "B60"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> ids;
        for (const SHOWNBOX &box : run(c.answers))
            ids.push_back(conversationTable().byText(box.TEXT).id);
        EXPECT_EQ(ids, c.boxes) << c.name;
    }
}

TEST(Conversation, RemarksAreNeverExamined) {
    // Every box fails: only the greeting is tried.
    scriptBoxes([](const SHOWNBOX &) { return 0; });
    CONVERSATION();
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_EQ(shownBoxes()[0].TEXT, "Здравствуйте, можно с Вами познакомиться?");

    // A remark that fails, or gives any result, is passed over.
    for (std::int32_t remarkResult : {0, 2, 7, -5}) {
        std::vector<std::int32_t> answers = {IDYES, IDCANCEL, IDNO};
        std::size_t next = 0;
        scriptBoxes([&](const SHOWNBOX &box) {
            if ((box.STYLE & MB_TYPEMASK) == 0)
                return remarkResult;
            return next < answers.size() ? answers[next++] : 0;
        });
        CONVERSATION();
        ASSERT_GE(shownBoxes().size(), 3u);
        EXPECT_EQ(shownBoxes()[1].TEXT, "Ура! Меня зовут Компьютер.");
        EXPECT_EQ(shownBoxes()[2].TEXT, "А Вы, наверное, юзер?") << remarkResult;
    }
}

TEST(Conversation, RetryOnB02LoopsWithoutGrowingTheStack) {
    constexpr int retries = 1'000'000;
    int greetings = 0;
    const char *firstGreeting = nullptr;
    const char *lastGreeting = nullptr;
    scriptBoxes([&](const SHOWNBOX &box) -> std::int32_t {
        if (box.TEXT == "Здравствуйте, можно с Вами познакомиться?") {
            const char here = 0;
            (firstGreeting ? lastGreeting : firstGreeting) = &here;
            forgetSHOWNBOXes(); // a million boxes need not be kept
            return ++greetings <= retries ? IDNO : IDYES;
        }
        if (box.TEXT == "И всё-таки…")
            return IDRETRY;
        return box.TEXT == "А Вы, наверное, юзер?" ? IDCANCEL : IDNO;
    });
    CONVERSATION();
    EXPECT_EQ(greetings, retries + 1);
    EXPECT_EQ(firstGreeting, lastGreeting)
        << "the stack grew by " << (firstGreeting - lastGreeting);
    // After the loop the conversation goes on exactly as from the start.
    const std::vector<SHOWNBOX> &shown = shownBoxes();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0].TEXT, "Здравствуйте, можно с Вами познакомиться?");
    EXPECT_EQ(shown[1].TEXT, "Ура! Меня зовут Компьютер.");
    EXPECT_EQ(shown[2].TEXT, "А Вы, наверное, юзер?");
    EXPECT_EQ(shown[3].TEXT, "Не юзер, а геймер, наверное?");
}

} // namespace
