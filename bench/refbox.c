/*
 * The smallest Windows program that greets like Boltomozg.exe: MessageBoxW
 * with the same caption, text and style, and the same icon and version
 * block. Built with the same toolchain and flags, it is the yardstick for the
 * size and the start-up of the real program. It shows its box once, and once
 * more for every command-line argument, so that the time from an answer to
 * the next box can be had from it too.
 */
#include <windows.h>

int main(int argc, char **argv) {
    (void)argv;
    for (int i = 0; i < argc; ++i)
        MessageBoxW(NULL, L"Здравствуйте, можно с Вами познакомиться?", L"Болтомозг",
                    MB_YESNO | MB_ICONQUESTION);
    return 0;
}
