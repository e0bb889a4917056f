// The Qt boxes under the offscreen platform, answered with real key events.
#include "key_table.h"
#include "messagebox.h"
#include "qtbox.h"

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

TEST(QtBox, ShowsCaptionTextIconAndButtonsInTheWindowsOrder) {
    struct Case {
        std::uint32_t style;
        QMessageBox::Icon icon;
        QStringList buttons;
    };
    const std::vector<Case> cases = {
        {0x10, QMessageBox::Critical, {"&OK"}},
        {0x11, QMessageBox::Critical, {"&OK", "&Cancel"}},
        {0x12, QMessageBox::Critical, {"&Abort", "&Retry", "&Ignore"}},
        {0x14, QMessageBox::Critical, {"&Yes", "&No"}},
        {0x21, QMessageBox::Question, {"&OK", "&Cancel"}},
        {0x22, QMessageBox::Question, {"&Abort", "&Retry", "&Ignore"}},
        {0x24, QMessageBox::Question, {"&Yes", "&No"}},
        {0x30, QMessageBox::Warning, {"&OK"}},
        {0x34, QMessageBox::Warning, {"&Yes", "&No"}},
        {0x40, QMessageBox::Information, {"&OK"}},
        {0x41, QMessageBox::Information, {"&OK", "&Cancel"}},
        {0x42, QMessageBox::Information, {"&Abort", "&Retry", "&Ignore"}},
        {0x44, QMessageBox::Information, {"&Yes", "&No"}},
    };
    for (const Case &c : cases) {
        const auto [seen, result] =
            showAndDo("Болтомозг", "<b>Ну</b> и\nчайник… «да»", c.style, key(Qt::Key_Return));
        EXPECT_EQ(seen.title, QString("Болтомозг"));
        EXPECT_EQ(seen.text, QString("<b>Ну</b> и\nчайник… «да»"));
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.icon) << std::hex << c.style;
        EXPECT_EQ(seen.buttons, c.buttons) << std::hex << c.style;
        EXPECT_EQ(seen.focused, c.buttons.front()) << "the first button is the default";
    }
}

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
            {icon | MB_OK, "o", key(Qt::Key_O), IDOK},
            {icon | MB_OK, "close", closeControl, IDOK},
            {icon | MB_OKCANCEL, "Enter", key(Qt::Key_Return), IDOK},
            {icon | MB_OKCANCEL, "Esc", key(Qt::Key_Escape), IDCANCEL},
            {icon | MB_OKCANCEL, "c", key(Qt::Key_C), IDCANCEL},
            {icon | MB_OKCANCEL, "Alt+C", key(Qt::Key_C, Qt::AltModifier), IDCANCEL},
            {icon | MB_OKCANCEL, "o", key(Qt::Key_O), IDOK},
            {icon | MB_OKCANCEL, "close", closeControl, IDCANCEL},
            {icon | MB_ABORTRETRYIGNORE, "Enter", key(Qt::Key_Enter), IDABORT},
            {icon | MB_ABORTRETRYIGNORE, "Esc", key(Qt::Key_Escape), open},
            {icon | MB_ABORTRETRYIGNORE, "close", closeControl, open},
            {icon | MB_ABORTRETRYIGNORE, "a", key(Qt::Key_A), IDABORT},
            {icon | MB_ABORTRETRYIGNORE, "r", key(Qt::Key_R), IDRETRY},
            {icon | MB_ABORTRETRYIGNORE, "Alt+R", key(Qt::Key_R, Qt::AltModifier), IDRETRY},
            {icon | MB_ABORTRETRYIGNORE, "i", key(Qt::Key_I), IDIGNORE},
            {icon | MB_ABORTRETRYIGNORE, "x", key(Qt::Key_X), open},
            {icon | MB_YESNO, "Enter", key(Qt::Key_Return), IDYES},
            {icon | MB_YESNO, "Esc", key(Qt::Key_Escape), open},
            {icon | MB_YESNO, "close", closeControl, open},
            {icon | MB_YESNO, "y", key(Qt::Key_Y), IDYES},
            {icon | MB_YESNO, "n", key(Qt::Key_N), IDNO},
            {icon | MB_YESNO, "Alt+N", key(Qt::Key_N, Qt::AltModifier), IDNO},
            {icon | MB_YESNO, "Ctrl+N", key(Qt::Key_N, Qt::ControlModifier), open},
        };
        cases.insert(cases.end(), perIcon.begin(), perIcon.end());
    }
    for (const Case &c : cases) {
        // A box that stays open is closed with its first button.
        const std::uint32_t set = c.style & MB_TYPEMASK;
        const std::int32_t first = set == MB_YESNO              ? IDYES
                                   : set == MB_ABORTRETRYIGNORE ? IDABORT
                                                                : IDOK;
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

// Run with a Russian locale: the labels come from the table of words, as
// the Windows boxes say them.
TEST(QtBoxRussian, LabelsAreInTheUsersLanguage) {
    const std::vector<std::pair<std::uint32_t, QStringList>> cases = {
        {MB_OK, {"&ОК"}},
        {MB_YESNO, {"&Да", "&Нет"}},
        {MB_OKCANCEL, {"&ОК", "О&тмена"}},
        {MB_ABORTRETRYIGNORE, {"&Отменить", "По&втор", "&Пропустить"}},
    };
    for (const auto &[style, labels] : cases) {
        const auto [seen, result] = showAndDo("Болтомозг", "?", style, key(Qt::Key_Return));
        EXPECT_EQ(seen.buttons, labels);
    }
}

// The Russian labels' letters press their buttons, in the Cyrillic layout, and
// so do the English initials, in the Latin one; with Alt too.
TEST(QtBoxRussian, TheKeyTableInRussian) {
    pressEveryKeyOfTheTable("ru");
    const auto [seen, result] = showAndDo("Болтомозг", "?", MB_YESNO, [](QMessageBox &box) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
        QTest::sendKeyEvent(QTest::Click, to, static_cast<Qt::Key>(u'Н'), QStringLiteral("н"),
                            Qt::AltModifier);
    });
    EXPECT_FALSE(seen.stayedOpen);
    EXPECT_EQ(result, IDNO);
}

} // namespace
