// The yardstick for the page: the least that shows the greeting in a page
// dialog the way the program does (C++ awaiting a <dialog> through
// Asyncify), twice, so that an answer's time to the next dialog can be
// taken from it too.
#include <emscripten.h>

EM_ASYNC_JS(int, SHOWDIALOG, (const char *TEXT), {
    const dialog = document.createElement('dialog');
    const text = document.createElement('p');
    text.textContent = UTF8ToString(TEXT);
    const button = document.createElement('button');
    button.textContent = 'OK';
    dialog.append(text, button);
    document.body.append(dialog);
    dialog.showModal();
    button.focus();
    await new Promise(function(pressed) { button.onclick = pressed; });
    dialog.remove();
    return 1;
});

int main() {
    for (int i = 0; i < 2; ++i)
        SHOWDIALOG("Здравствуйте, можно с Вами познакомиться?");
    return 0;
}
