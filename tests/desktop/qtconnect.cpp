// Qt's own verdict on the display that the environment names: "shown" once
// a window of Qt's is on it, as the program's Qt box would be. Where Qt
// cannot connect it aborts, and where the display hangs it, so does this.
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>

int main(int argc, char **argv) {
    const QGuiApplication application(argc, argv);
    QWindow window;
    window.resize(64, 64);
    window.show();
    while (!window.isExposed())
        QGuiApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::puts("shown");
    return 0;
}
