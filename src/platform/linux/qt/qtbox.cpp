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
#include <span>
#include <string>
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

// QMessageBox with the Windows rules for keys and closing.
class BOX : public QMessageBox {
  public:
    struct BUTTON {
        QPushButton *PUSH;
        std::int32_t RESULT;
        // The English label's mnemonic, which presses the button under a
        // label in another language too.
        QKeySequence ENGLISH;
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
    void keyPressEvent(QKeyEvent *EVENT) override {
        if (EVENT->key() == Qt::Key_Escape) {
            if (ESCAPE != nullptr)
                ESCAPE->click();
            return;
        }
        // A button's letter presses it, alone as on Windows or with Alt as
        // its mnemonic says (where the window's shortcuts did not already).
        const Qt::KeyboardModifiers others =
            EVENT->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier | Qt::KeypadModifier);
        if (others == Qt::NoModifier) {
            const QKeySequence pressed = QKeySequence(Qt::ALT | EVENT->key());
            for (const bool english : {false, true}) {
                for (const BUTTON &button : BUTTONS) {
                    if ((english ? button.ENGLISH : QKeySequence::mnemonic(button.PUSH->text())) ==
                        pressed) {
                        button.PUSH->click();
                        return;
                    }
                }
            }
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
    const std::span<const std::int32_t> results = BUTTONSOF(UTYPE);
    if (results.empty())
        return 0;
    QTAPPLICATION();
    BOX box;
    box.setWindowTitle(QString::fromStdString(LPCAPTION));
    box.setTextFormat(Qt::PlainText); // never read as markup
    box.setText(QString::fromStdString(LPTEXT));
    box.setIcon(ICONOF(UTYPE));
    const BOXWORDS &spoken = USERWORDS();
    // The icon's meaning for a screen reader, in the words of the terminal's
    // boxes: Qt's icon is a picture with no name.
    if (auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"))) {
        const std::string_view word = ICONWORD(spoken, UTYPE);
        icon->setAccessibleName(
            QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    }
    for (const std::int32_t result : results) {
        // The labels and their letter keys from the table of words. Every
        // button gets the same role, so that no desktop's layout reorders them.
        const auto marked = [result](const BOXWORDS &WORDS) {
            const std::string_view label = MARKEDLABEL(WORDS, result);
            return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
        };
        QPushButton *button = box.addButton(marked(spoken), QMessageBox::ApplyRole);
        box.BUTTONS.push_back({button, result, QKeySequence::mnemonic(marked(WORDSOF("en")))});
        if (result == ESCAPERESULTOF(UTYPE))
            box.ESCAPE = button;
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
