#include "qtbox.h"

#include "messagebox.h"
#include "qtlostdisplay.h"
#include "userwords.h"
#include "words.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

namespace {

QMessageBox::Icon ICONOF(std::uint32_t UTYPE) {
    switch (UTYPE & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A character as Qt folds it to lower case, for comparing the key pressed
// with a button's letter in any script.
char32_t FOLDED(char32_t CHARACTER) {
    return QChar::toLower(CHARACTER);
}

// QMessageBox with the Windows rules for keys and closing.
class BOX : public QMessageBox {
  public:
    struct BUTTON {
        QPushButton *PUSH;
        std::int32_t RESULT;
        char32_t MNEMONIC; // its own letter
        // The English label's letter, which presses the button under a
        // label in another language too.
        char32_t ENGLISH;
    };
    std::vector<BUTTON> BUTTONS;
    QPushButton *ESCAPE = nullptr; // none on Yes/No and Abort/Retry/Ignore

    std::int32_t RESULT() const {
        for (const BUTTON &button : BUTTONS)
            if (clickedButton() == button.PUSH)
                return button.RESULT;
        return 0;
    }

  protected:
    bool event(QEvent *EVENT) override {
        // The box's letters are its own to press, with Alt too: Qt's
        // mnemonics would only move the focus where two buttons share one.
        if (EVENT->type() == QEvent::ShortcutOverride &&
            PRESSEDBY(*static_cast<QKeyEvent *>(EVENT)) != nullptr) {
            EVENT->accept();
            return true;
        }
        return QMessageBox::event(EVENT);
    }

    void keyPressEvent(QKeyEvent *EVENT) override {
        if (EVENT->key() == Qt::Key_Escape) {
            if (ESCAPE != nullptr)
                ESCAPE->click();
            return;
        }
        if (QPushButton *button = PRESSEDBY(*EVENT)) {
            button->click();
            return;
        }
        QMessageBox::keyPressEvent(EVENT);
    }

    void closeEvent(QCloseEvent *EVENT) override {
        if (ESCAPE == nullptr && clickedButton() == nullptr) {
            EVENT->ignore();
            return;
        }
        QMessageBox::closeEvent(EVENT);
    }

  private:
    // The button that a key presses, alone or with Alt: the first from the
    // focused one on that the letter marks, as in the Windows boxes (a
    // letter may mark two of them); else the one whose English label it
    // marks. None for any other key.
    QPushButton *PRESSEDBY(const QKeyEvent &EVENT) const {
        const Qt::KeyboardModifiers others =
            EVENT.modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier | Qt::KeypadModifier);
        // Qt's keys below Escape are the characters' own codes.
        if (others != Qt::NoModifier || EVENT.key() <= 0 || EVENT.key() >= Qt::Key_Escape)
            return nullptr;
        const char32_t pressed = FOLDED(static_cast<char32_t>(EVENT.key()));
        std::size_t focused = 0;
        while (focused < BUTTONS.size() && !BUTTONS[focused].PUSH->hasFocus())
            ++focused;
        for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
            const BUTTON &button = BUTTONS[(focused + i) % BUTTONS.size()];
            if (FOLDED(button.MNEMONIC) == pressed)
                return button.PUSH;
        }
        for (const BUTTON &button : BUTTONS)
            if (FOLDED(button.ENGLISH) == pressed)
                return button.PUSH;
        return nullptr;
    }
};

// The desktop's style, with the buttons of a box in the order given: some
// desktops' layouts turn a row of buttons of the same role around.
class BUTTONSINORDER : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint HINT, const QStyleOption *OPTION, const QWidget *WIDGET,
                  QStyleHintReturn *RETURNED) const override {
        if (HINT == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(HINT, OPTION, WIDGET, RETURNED);
    }
};

xcb_atom_t ATOM(xcb_connection_t *CONNECTION, const char *NAME) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(CONNECTION, 0, static_cast<std::uint16_t>(std::strlen(NAME)), NAME);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(CONNECTION, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// On X, Qt titles a window whose title is empty with the application's name;
// an empty caption must give an empty title, so the window's names are
// emptied after Qt has made the window and before it is shown.
void EMPTYTITLE(QWidget &WINDOW) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    const auto window = static_cast<xcb_window_t>(WINDOW.winId());
    const xcb_atom_t utf8 = ATOM(connection, "UTF8_STRING");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    for (const char *name : {"_NET_WM_NAME", "_NET_WM_VISIBLE_NAME"})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, ATOM(connection, name), utf8,
                            8, 0, nullptr);
    xcb_flush(connection);
}

QString QSTRINGOF(std::string_view TEXT) {
    return QString::fromUtf8(TEXT.data(), static_cast<qsizetype>(TEXT.size()));
}

} // namespace

QApplication &QTAPPLICATION() {
    // Qt's options come from this fixed vector: the program's own command
    // line changes nothing in how the boxes are shown.
    static int argc = 1;
    static char name[] = "boltomozg";
    static char *argv[] = {name, nullptr};
    static QApplication *application = [] {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // A display lost while Qt connects to it ends the run as well.
        ENDRUNWHENDISPLAYLOST();
        auto *made = new QApplication(argc, argv);
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/boltomozg/boltomozg.png")));
        QApplication::setStyle(new BUTTONSINORDER(QApplication::style()->name()));
        return made;
    }();
    return *application;
}

std::int32_t QTMESSAGEBOX(const std::string &LPCAPTION, const std::string &LPTEXT,
                          std::uint32_t UTYPE) {
    const BOXWORDING wording = WORDINGOF(USERWORDS(), UTYPE);
    if (wording.BUTTONS.empty())
        return 0;
    QTAPPLICATION();
    BOX box;
    box.setWindowTitle(QString::fromStdString(LPCAPTION));
    box.setTextFormat(Qt::PlainText); // never read as markup
    box.setText(QString::fromStdString(LPTEXT));
    box.setIcon(ICONOF(UTYPE));
    // The icon's meaning for a screen reader, in the words of the terminal's
    // boxes: Qt's icon is a picture with no name.
    if (auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(QSTRINGOF(wording.ICON));
    for (const BUTTONWORDING &words : wording.BUTTONS) {
        // The label with its & as the button's mnemonic. Every button gets
        // the same role, so that no desktop's layout reorders them.
        QPushButton *button = box.addButton(QSTRINGOF(words.MARKED), QMessageBox::ApplyRole);
        box.BUTTONS.push_back({button, words.RESULT, words.MNEMONIC, words.ENGLISHMNEMONIC});
        if (words.RESULT == wording.ESCAPE)
            box.ESCAPE = button;
    }
    if (wording.RIGHTTOLEFT) {
        // Mirrored, as the Windows boxes of the language are: the icon and
        // the first button on the right. The conversation is Russian, and
        // its text still reads from the left.
        box.setLayoutDirection(Qt::RightToLeft);
        if (auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            text->setLayoutDirection(Qt::LeftToRight);
    }
    box.setDefaultButton(box.BUTTONS.front().PUSH);
    box.setEscapeButton(box.ESCAPE);
    // A title bar as a message box has it: no minimize or maximize, and a
    // close control only where the box can be closed.
    Qt::WindowFlags controls = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (box.ESCAPE != nullptr)
        controls |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    box.setWindowFlags(controls);
    if (LPCAPTION.empty())
        EMPTYTITLE(box);
    ENDWHENWINDOWDESTROYED(box);
    box.exec();
    return box.RESULT();
}
