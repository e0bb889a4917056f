// The Qt boxes under the offscreen platform, answered with real key events.
#include "key_table.h"
#include "messagebox.h"
#include "qtbox.h"
#include "words.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
void PrintTo(const QStringList &texts, std::ostream *out) {
    *out << texts.join(QStringLiteral(" | ")).toStdString();
}

namespace {

struct Seen {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // left to right
    QString focused;
    bool stayedOpen = false;
};

// Shows a box, does `act` to it once it is up, and gives what was seen and
// the box's result. A box that `act` leaves open is closed with its first
// button, so that `stayedOpen` tells.
std::pair<Seen, std::int32_t> showAndDo(const std::string &caption, const std::string &text,
                                        std::uint32_t style,
                                        const std::function<void(QMessageBox &)> &act) {
    QTAPPLICATION();
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        // On a real display the input focus comes a moment after the window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton *a, QAbstractButton *b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        for (QAbstractButton *button : buttons)
            seen.buttons << button->text();
        if (QApplication::focusWidget() != nullptr)
            if (auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
                seen.focused = focused->text();
        act(*box);
        // A mnemonic clicks its button with a short animation: give it time.
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 400)) {
            seen.stayedOpen = true;
            buttons.front()->click();
        }
    });
    const std::int32_t result = QTMESSAGEBOX(caption, text, style);
    return {seen, result};
}

std::function<void(QMessageBox &)> key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return [=](QMessageBox &box) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, k, mods);
    };
}

const auto closeControl = [](QMessageBox &box) { box.close(); };

// The English labels of a style word's buttons in the program's order, each
// with its &, from the table of words.
QStringList englishLabels(std::uint32_t style) {
    QStringList labels;
    for (const std::string_view label : LABELSOF(WORDSOF("en"), style))
        labels << QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    return labels;
}

// The letters of a style word's buttons in the table's English, left to
// right, as their keys.
std::vector<Qt::Key> englishLetters(std::uint32_t style) {
    std::vector<Qt::Key> letters;
    for (const BUTTONWORDING &button : WORDINGOF(WORDSOF("en"), style).BUTTONS)
        letters.push_back(static_cast<Qt::Key>(UPPERCASE(button.MNEMONIC)));
    return letters;
}

TEST(QtBox, ShowsCaptionTextIconAndButtonsInTheWindowsOrder) {
    const std::vector<std::pair<std::uint32_t, QMessageBox::Icon>> cases = {
        {0x10, QMessageBox::Critical},    {0x11, QMessageBox::Critical},
        {0x12, QMessageBox::Critical},    {0x14, QMessageBox::Critical},
        {0x21, QMessageBox::Question},    {0x22, QMessageBox::Question},
        {0x24, QMessageBox::Question},    {0x30, QMessageBox::Warning},
        {0x34, QMessageBox::Warning},     {0x40, QMessageBox::Information},
        {0x41, QMessageBox::Information}, {0x42, QMessageBox::Information},
        {0x44, QMessageBox::Information},
    };
    for (const auto &[style, icon] : cases) {
        const QStringList buttons = englishLabels(style);
        const auto [seen, result] =
            showAndDo("Болтомозг", "<b>Ну</b> и\nчайник… «да»", style, key(Qt::Key_Return));
        EXPECT_EQ(seen.title, QString("Болтомозг"));
        EXPECT_EQ(seen.text, QString("<b>Ну</b> и\nчайник… «да»"));
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, icon) << std::hex << style;
        EXPECT_EQ(seen.buttons, buttons) << std::hex << style;
        EXPECT_EQ(seen.focused, buttons.front()) << "the first button is the default";
    }
}

// Enter, Esc and the close control; a letter with Ctrl presses nothing. The
// letters themselves are the key table's.
TEST(QtBox, KeysAndTheCloseControlFollowTheWindowsRules) {
    constexpr std::int32_t open = -1; // the box stays open
    struct Case {
        std::uint32_t style;
        const char *what;
        std::function<void(QMessageBox &)> act;
        std::int32_t result;
    };
    std::vector<Case> cases;
    for (std::uint32_t icon : {0x10u, 0x20u, 0x30u, 0x40u}) {
        const std::vector<Case> perIcon = {
            {icon | MB_OK, "Enter", key(Qt::Key_Return), IDOK},
            {icon | MB_OK, "Esc", key(Qt::Key_Escape), IDOK},
            {icon | MB_OK, "close", closeControl, IDOK},
            {icon | MB_OKCANCEL, "Enter", key(Qt::Key_Return), IDOK},
            {icon | MB_OKCANCEL, "Esc", key(Qt::Key_Escape), IDCANCEL},
            {icon | MB_OKCANCEL, "close", closeControl, IDCANCEL},
            {icon | MB_OKCANCEL, "Ctrl+Cancel's letter",
             key(englishLetters(MB_OKCANCEL).back(), Qt::ControlModifier), open},
            {icon | MB_ABORTRETRYIGNORE, "Enter", key(Qt::Key_Enter), IDABORT},
            {icon | MB_ABORTRETRYIGNORE, "Esc", key(Qt::Key_Escape), open},
            {icon | MB_ABORTRETRYIGNORE, "close", closeControl, open},
            {icon | MB_YESNO, "Enter", key(Qt::Key_Return), IDYES},
            {icon | MB_YESNO, "Esc", key(Qt::Key_Escape), open},
            {icon | MB_YESNO, "close", closeControl, open},
            {icon | MB_YESNO, "Ctrl+No's letter",
             key(englishLetters(MB_YESNO).back(), Qt::ControlModifier), open},
        };
        cases.insert(cases.end(), perIcon.begin(), perIcon.end());
    }
    for (const Case &c : cases) {
        // A box that stays open is closed with its first button.
        const std::int32_t first = BUTTONSOF(c.style).front();
        const auto [seen, result] = showAndDo("Болтомозг", "?", c.style, c.act);
        if (c.result == open) {
            EXPECT_TRUE(seen.stayedOpen) << c.what << " on 0x" << std::hex << c.style;
            EXPECT_EQ(result, first);
        } else {
            EXPECT_FALSE(seen.stayedOpen) << c.what << " on 0x" << std::hex << c.style;
            EXPECT_EQ(result, c.result) << c.what << " on 0x" << std::hex << c.style;
        }
    }
}

TEST(QtBox, EmptyCaptionAndTextStayEmpty) {
    const auto [seen, result] = showAndDo("", "", MB_OK, key(Qt::Key_Return));
    EXPECT_EQ(seen.title, QString());
    EXPECT_EQ(seen.text, QString());
    EXPECT_EQ(result, IDOK);
}

TEST(QtBox, AButtonSetItCannotShowGivesZero) {
    EXPECT_EQ(QTMESSAGEBOX("Болтомозг", "?", 0x0F), 0);
}

} // namespace

namespace {

// Every row of the key table in LANGUAGE, which the test's locale makes the
// boxes' language: each key, typed as a keyboard types it, presses its
// button or leaves the box open.
void pressEveryKeyOfTheTable(const std::string &language) {
    for (const KEYROW &row : KEYTABLE(KEY_TABLE)) {
        if (row.LANGUAGE != language)
            continue;
        std::function<void(QMessageBox &)> act;
        if (row.KEY == "Enter") {
            act = key(Qt::Key_Return);
        } else if (row.KEY == "Esc") {
            act = key(Qt::Key_Escape);
        } else {
            // A letter's key is its upper case, in either alphabet.
            const QString typed = QString::fromStdString(row.KEY);
            act = [typed](QMessageBox &box) {
                QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
                QTest::sendKeyEvent(QTest::Click, to,
                                    static_cast<Qt::Key>(typed.toUpper()[0].unicode()), typed,
                                    Qt::NoModifier);
            };
        }
        const auto [seen, result] = showAndDo("Болтомозг", "?", row.BUTTONSET, act);
        const std::string what =
            row.KEY + " on " + std::to_string(row.BUTTONSET) + " in " + language;
        EXPECT_EQ(seen.stayedOpen, row.RESULT == 0) << what;
        if (row.RESULT != 0) {
            EXPECT_EQ(result, row.RESULT) << what;
        }
    }
}

TEST(QtBox, TheKeyTableInEnglish) {
    pressEveryKeyOfTheTable("en");
}

} // namespace

namespace {

// Run with a Russian locale: the Russian labels' letters press their
// buttons, in the Cyrillic layout, and so do the English initials, in the
// Latin one.
TEST(QtBoxRussian, TheKeyTableInRussian) {
    pressEveryKeyOfTheTable("ru");
}

} // namespace
