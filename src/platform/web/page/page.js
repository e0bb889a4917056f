'use strict';
// Runs the program in the page: its boxes are the page's dialogs
// (dialog.js); when it ends, the page says so, offers to start again and
// keeps the exit code in document.documentElement.dataset.exitCode.
const TEXTS = {
  en: { loading: 'Loading…', over: 'The conversation is over.', again: 'Start again',
    failed: 'The program could not run in this browser.' },
  ru: { loading: 'Загрузка…', over: 'Разговор окончен.', again: 'Начать заново',
    failed: 'Программа не смогла работать в этом браузере.' },
};
const texts = TEXTS[boltomozg.language];

function ended(message, code) {
  if (code !== undefined) document.documentElement.dataset.exitCode = String(code);
  status.textContent = message;
  again.hidden = false;
  again.focus();
}

// The settings that the program's loader (boltomozg.js) reads.
var Module = {
  showDialog: (...box) => {
    status.textContent = '';
    return boltomozg.showDialog(...box);
  },
  onExit: (code) => ended(texts.over, code),
  onAbort: () => ended(texts.failed),
};

// The end of the program leaves its stack by a thrown ExitStatus; after a
// box was awaited nobody is left to catch it, and it is no fault.
addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
});

// The scripts run once the page is read (defer): its elements are there.
const status = document.getElementById('status');
const again = document.getElementById('again');
status.textContent = texts.loading;
again.textContent = texts.again;
status.lang = again.lang = boltomozg.language;
again.addEventListener('click', () => location.reload());
