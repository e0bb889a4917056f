'use strict';
// Runs the program in the page: its boxes are the page's dialogs
// (dialog.js); when it ends, the page says so, offers the conversation
// (again) and keeps the exit code in document.documentElement.dataset.exitCode.
// Where the program cannot be loaded, the page says so and how to open it.
const TEXTS = {
  en: {
    loading: 'Loading…', over: 'The conversation is over.', ended: 'The program has ended.',
    again: 'Start again', start: 'Start the conversation', about: 'About',
    failed: 'The program could not run in this browser.',
    unloaded: 'The program could not be loaded. Open the page through a web server ' +
      '(for example make run-web) or from any static host: opened as a file, it does not run.',
  },
  ru: {
    loading: 'Загрузка…', over: 'Разговор окончен.', ended: 'Программа завершена.',
    again: 'Начать заново', start: 'Начать разговор', about: 'О программе',
    failed: 'Программа не смогла работать в этом браузере.',
    unloaded: 'Программу не удалось загрузить. Откройте страницу через веб-сервер ' +
      '(например, make run-web) или на любом статическом хостинге: открытая как файл, ' +
      'она не работает.',
  },
};
const texts = TEXTS[boltomozg.language];
// The caption of the conversation's boxes; the About box and the failure
// report have others.
const PROGRAM_NAME = 'Болтомозг';
let conversed = false;
let over = false;

// Keys down now, by code. A key still held from the last box must not press
// the button that the end focuses: neither its repeats (Enter presses on a
// key going down) nor its release (Space presses on a key coming up).
const down = new Set();
let held = new Set();
addEventListener('keydown', (event) => down.add(event.code), true);
addEventListener('keyup', (event) => down.delete(event.code), true);

function ended(message, code) {
  if (over) return;
  over = true;
  if (code !== undefined) document.documentElement.dataset.exitCode = String(code);
  status.textContent = message;
  again.textContent = conversed ? texts.again : texts.start;
  again.hidden = false;
  held = new Set(down);
  again.focus();
}

// Anything but the compiler's own faults is the program not reaching the page.
function failure(fault) {
  const compiling = [WebAssembly.CompileError, WebAssembly.LinkError, WebAssembly.RuntimeError];
  ended(compiling.some((kind) => fault instanceof kind) ? texts.failed : texts.unloaded);
}

// The settings that the program's loader (boltomozg.js) reads. The program
// is fetched and compiled here, so that every way of not getting it (a file
// opened from disk, a dropped or refused request, a missing file) ends in a
// message; where the host names it application/wasm, it compiles while it
// downloads.
var Module = {
  showDialog: (caption, ...box) => {
    status.textContent = '';
    if (caption === PROGRAM_NAME) conversed = true;
    const shown = boltomozg.showDialog(caption, ...box);
    keep();
    return shown;
  },
  onExit: (code) => ended(conversed ? texts.over : texts.ended, code),
  onAbort: () => ended(texts.failed),
  instantiateWasm: (imports, receive) => {
    fetch('boltomozg.wasm', { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error(`boltomozg.wasm: HTTP ${response.status}`);
        if (response.headers.get('Content-Type') === 'application/wasm') {
          return WebAssembly.instantiateStreaming(response, imports);
        }
        return response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
      })
      .then((made) => receive(made.instance, made.module), failure);
    return {};
  },
};

// A script of the page that does not arrive is the program not loaded.
addEventListener('error', (event) => {
  if (event.target instanceof HTMLScriptElement) ended(texts.unloaded);
}, true);

// The end of the program leaves its stack by a thrown ExitStatus; after a
// box was awaited nobody is left to catch it, and it is no fault.
addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
});

// Play without a network after one visit (worker.js), registered once the
// first box is up, so that its download never delays the program's. A page
// opened from a file, or where the browser allows no worker (a sandboxed
// frame refuses even the question), runs without it.
let keeping = false;
function keep() {
  if (keeping) return;
  keeping = true;
  try {
    navigator.serviceWorker.register('worker.js').catch(() => {});
  } catch {
    // no worker here
  }
}

// The scripts run once the page is read (defer): its elements are there.
const status = document.getElementById('status');
const again = document.getElementById('again');
const about = document.getElementById('about');
status.textContent = texts.loading;
about.textContent = texts.about;
status.lang = again.lang = about.lang = boltomozg.language;
again.addEventListener('keydown', (event) => {
  if (held.has(event.code)) event.preventDefault();
});
again.addEventListener('keyup', (event) => {
  if (held.delete(event.code)) event.preventDefault();
});
// Again, or after the About box first: the conversation, whatever the address asked.
again.addEventListener('click', () => location.assign(location.pathname));
