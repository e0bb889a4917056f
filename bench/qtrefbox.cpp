// The smallest Qt program that greets like boltomozg: a QMessageBox with the
// same caption, text, icon and buttons. The yardstick for the start-up and
// the memory of the Linux program. It shows its box once, and once more for
// every command-line argument, so that the time from an answer to the next
// box can be had from it too.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    for (int i = 0; i < argc; ++i)
        QMessageBox::question(nullptr, QStringLiteral("Болтомозг"),
                              QStringLiteral("Здравствуйте, можно с Вами познакомиться?"),
                              QMessageBox::Yes | QMessageBox::No);
    return 0;
}
