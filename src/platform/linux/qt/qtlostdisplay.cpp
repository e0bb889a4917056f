#include "qtlostdisplay.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

QtMessageHandler QTSHANDLER = nullptr;
// Whether a box has been put on the display yet.
bool BOXSHOWN = false;
void (*ATLOSTDISPLAY)() = nullptr;

// Whether the connection to the display is gone. On X the connection says
// so; Qt gives no access to its Wayland connection, whose loss it announces
// with this message, while it starts too (before it names its platform).
bool DISPLAYLOST(const QString &MESSAGE) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 != nullptr && x11->connection() != nullptr &&
               xcb_connection_has_error(x11->connection()) != 0;
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland")) &&
           MESSAGE.startsWith(QLatin1String("The Wayland connection "));
}

void ONMESSAGE(QtMsgType TYPE, const QMessageLogContext &CONTEXT, const QString &MESSAGE) {
    QTSHANDLER(TYPE, CONTEXT, MESSAGE);
    if (TYPE != QtDebugMsg && TYPE != QtInfoMsg && DISPLAYLOST(MESSAGE)) {
        // Lost before the first box: the display answered the program's probe
        // and went away as Qt connected; nothing was shown.
        if (!BOXSHOWN)
            std::fputs("boltomozg: no box can be shown: the display went away as Qt connected "
                       "to it\n",
                       stderr);
        std::fflush(nullptr);
        if (ATLOSTDISPLAY != nullptr)
            ATLOSTDISPLAY();
        std::_Exit(0);
    }
}

// Ends the box whose window is destroyed, after Qt has seen the event too.
class DESTROYWATCH : public QAbstractNativeEventFilter {
  public:
    DESTROYWATCH(QDialog &BOX) : box(&BOX), window(static_cast<xcb_window_t>(BOX.winId())) {}

    bool nativeEventFilter(const QByteArray &TYPE, void *MESSAGE, qintptr *) override {
        if (TYPE != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(MESSAGE);
        if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == window) {
            QTimer::singleShot(0, box, [dialog = box] {
                if (dialog)
                    dialog->done(0);
            });
        }
        return false;
    }

  private:
    QPointer<QDialog> box;
    xcb_window_t window;
};

} // namespace

void ENDRUNWHENDISPLAYLOST() {
    QTSHANDLER = qInstallMessageHandler(ONMESSAGE);
}

void CALLATLOSTDISPLAY(void (*ATEND)()) {
    ATLOSTDISPLAY = ATEND;
}

void ENDWHENWINDOWDESTROYED(QDialog &BOX) {
    BOXSHOWN = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *watch = new DESTROYWATCH(BOX);
    qApp->installNativeEventFilter(watch);
    QObject::connect(&BOX, &QObject::destroyed, qApp, [watch] {
        qApp->removeNativeEventFilter(watch);
        delete watch;
    });
}
