// The Qt box as its user sees it, for tests that give it the user's
// settings in its environment: qtprobe CAPTION TEXT. Each line read is a box
// to show with that caption and text, and keys to type on it:
//     STYLE TABS KEY MODIFIER      0x24 1 n alt   or   0x10 0 Enter -
// TABS is how many times Tab is typed first, KEY Enter or the character
// typed, MODIFIER alt or -. For each box it
// writes one line of JSON: what the box showed, where on the screen, and
// the result of the key. A box that its key left open is the last: each
// of the rest could wait out the deadline too.
#include "qtbox.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Long enough only for a box that hangs: a pressed button closes its box
// after its click's short animation.
constexpr int DEADLINE_MS = 10000;

QJsonObject PLACE(const QWidget *WIDGET) {
    const QPoint left = WIDGET->mapToGlobal(QPoint(0, 0));
    return {{"left", left.x()}, {"right", left.x() + WIDGET->width()}};
}

// What the box shows once it is up; then the keys, each typed into the
// focused widget as a keyboard types it (a letter's key is its upper case).
QJsonObject LOOKANDTYPE(int TABS, const QString &KEY, Qt::KeyboardModifiers MODIFIERS) {
    QJsonObject seen;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr)
        std::exit(3); // no box to answer: the run cannot go on
    if (!QTest::qWaitForWindowExposed(box) || !QTest::qWaitForWindowActive(box)) {
        box->buttons().front()->click();
        return {{"failed", "the box was never shown with the input focus"}};
    }
    seen["title"] = box->windowTitle();
    seen["text"] = box->text();
    if (const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        seen["textPlace"] = PLACE(text);
        seen["textRightToLeft"] = text->isRightToLeft();
    }
    if (const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"))) {
        seen["iconPlace"] = PLACE(icon);
        seen["iconName"] = icon->accessibleName();
    }
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](const QWidget *a, const QWidget *b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    QJsonArray shown; // left to right on the screen
    for (const QAbstractButton *button : buttons) {
        QJsonObject one = PLACE(button);
        one["label"] = button->text();
        one["focused"] = button->hasFocus();
        shown.append(one);
    }
    seen["buttons"] = shown;
    const auto focused = [box] {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box;
    };
    for (int i = 0; i < TABS; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    QWidget *to = focused();
    if (KEY == QLatin1String("Enter"))
        QTest::keyClick(to, Qt::Key_Return, MODIFIERS);
    else
        QTest::sendKeyEvent(QTest::Click, to, static_cast<Qt::Key>(KEY.toUpper()[0].unicode()), KEY,
                            MODIFIERS);
    const bool closed = QTest::qWaitFor([box] { return !box->isVisible(); }, DEADLINE_MS);
    seen["stayedOpen"] = !closed;
    if (!closed && !buttons.isEmpty())
        buttons.front()->click();
    return seen;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    const std::string caption = argv[1], text = argv[2];
    QTAPPLICATION();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string style, key, modifier;
        int tabs = 0;
        if (!(words >> style >> tabs >> key >> modifier))
            return 2;
        const Qt::KeyboardModifiers modifiers =
            modifier == "alt" ? Qt::AltModifier : Qt::NoModifier;
        QJsonObject seen;
        QTimer::singleShot(
            0, [&] { seen = LOOKANDTYPE(tabs, QString::fromStdString(key), modifiers); });
        const std::int32_t result =
            QTMESSAGEBOX(caption, text, static_cast<std::uint32_t>(std::stoul(style, nullptr, 0)));
        seen["result"] = result;
        std::cout << QJsonDocument(seen).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        if (seen["stayedOpen"].toBool())
            break;
    }
    return 0;
}
