'use strict';
// Runs the program in the page: its boxes are the page's dialogs
// (dialog.js, which the build puts before this file); when it ends, the
// page says so, offers the conversation (again) and keeps the exit code in
// document.documentElement.dataset.exitCode. Where the program cannot be
// loaded, the page says so and how to open it.
//
// The first box comes first: the program is fetched from the start, and
// the rest of the page (its heading and the line that says what the
// program is, the logo, the worker, the subtitles for those who read no
// Russian: guide.js) comes once that box is on screen.

// A static host sets no headers: the page allows itself only its own files,
// its manifest and worker among them, the compiling of its WebAssembly, and
// its own style and script, which the build puts into the page and names
// here by their digests. The page's script sets the policy as it starts,
// before the page shows or fetches anything but its own files: written into
// the page's markup, it would hold back every request of the page until the
// parser reached it. The program's bytes are on their way already
// (download.js, in the page: fromDisk, programBytes, fetched).
const policy = document.createElement('meta');
policy.httpEquiv = 'Content-Security-Policy';
policy.content = "default-src 'none'; " +
  "script-src 'self' '@SHA256:download.js@' 'wasm-unsafe-eval'; connect-src 'self'; " +
  "style-src '@SHA256:page.css@'; img-src 'self'; manifest-src 'self'; " +
  "worker-src 'self'; base-uri 'none'; form-action 'none'";
document.head.prepend(policy);

// The page's own words, in the language of the boxes (dialog.js).
const pageText = (key) => boltomozg.wordOf('texts', key);
// The caption of the conversation's boxes; the About box and the failure
// report have others.
const PROGRAM_NAME = 'Болтомозг';
let conversed = false;
let over = false;
let boxShown = false;

// Keys down now, by code. A key still held from the last box must not press
// the button that the end focuses: neither its repeats (Enter presses on a
// key going down) nor its release (Space presses on a key coming up).
const down = new Set();
let held = new Set();
addEventListener('keydown', (event) => down.add(event.code), true);
addEventListener('keyup', (event) => down.delete(event.code), true);

// The page below the box, hidden until the first box is on screen or the
// page has something to say; shown anyway when the program is slow to come.
const main = document.querySelector('main');
const status = document.getElementById('status');
const again = document.getElementById('again');
const about = document.getElementById('about');
const summary = document.getElementById('summary');
function reveal() {
  main.hidden = false;
}
const slow = setTimeout(reveal, 1000);

// The end of a run, or of every hope of one. The button that starts the
// conversation comes where it can work.
function ended(message, code, offer = true) {
  if (over) return;
  over = true;
  clearTimeout(slow);
  if (code !== undefined) document.documentElement.dataset.exitCode = String(code);
  status.replaceChildren(...[].concat(message));
  reveal();
  if (!offer) return;
  again.textContent = pageText(conversed ? 'again' : 'start');
  again.hidden = false;
  held = new Set(down);
  // WebKit focuses by the style that it computed last, where the page may
  // still be inert under the box just closed (after the About box it was):
  // the layout brought up to date first.
  void again.offsetWidth;
  again.focus();
}

// Anything but the compiler's own faults is the program not reaching the page.
function failure(fault) {
  const compiling = [WebAssembly.CompileError, WebAssembly.LinkError, WebAssembly.RuntimeError];
  ended(pageText(compiling.some((kind) => fault instanceof kind) ? 'failed' : 'unloaded'));
}

// The settings that the program's loader (boltomozg.js) reads.
var Module = {
  showDialog: (caption, ...box) => {
    status.textContent = '';
    if (caption === PROGRAM_NAME) conversed = true;
    const shown = boltomozg.showDialog(caption, ...box);
    if (!boxShown) {
      boxShown = true;
      afterFrames(1, afterFirstBox);
    }
    return shown;
  },
  onExit: (code) => ended(pageText(conversed ? 'over' : 'ended'), code),
  onAbort: () => ended(pageText('failed')),
  // The program compiled and started at once where its bytes are in: the
  // compiler's promises would each wait for a turn of the page's busy first
  // moments, and a module this small compiles in a fraction of a millisecond.
  instantiateWasm: (imports, receive) => {
    // A page that has said its last starts no program.
    if (over) return {};
    const start = (bytes) => {
      let module, instance;
      try {
        module = new WebAssembly.Module(bytes);
        instance = new WebAssembly.Instance(module, imports);
      } catch (fault) {
        failure(fault);
        return;
      }
      receive(instance, module);
    };
    if (programBytes) start(programBytes);
    else if (fetched) fetched.then(start, failure);
    return {};
  },
};

// A script of the page that does not arrive is the program not loaded; the
// guide, which the program needs not, is only not there.
addEventListener('error', (event) => {
  if (event.target instanceof HTMLScriptElement && event.target !== guide) {
    ended(pageText('unloaded'));
  }
}, true);

// The end of the program leaves its stack by a thrown ExitStatus; after a
// box was awaited nobody is left to catch it, and it is no fault.
addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
});

// Play without a network after one visit (worker.js). At every start the
// browser is asked for a new release, which the worker installs beside the
// running one; where that check fails, the worker looks whether its script
// is gone from the server, and steps aside if so. A page opened from a
// file, or where the browser allows no worker (a sandboxed frame refuses
// even the question), runs without it.
let registration = null;
function keep() {
  try {
    navigator.serviceWorker.register('worker.js')
      .then((registered) => {
        registration = registered;
        // (A worker installed just now is the server's newest already.)
        if (!registered.active) return null;
        return registered.update().catch(() => {
          if (registered.active) registered.active.postMessage('check');
        });
      })
      .catch(() => {});
  } catch {
    // no worker here
  }
}

// The guide (guide.js), where the page's language is not the conversation's
// own (the root's): the subtitles and their control.
let guide = null;
function explain() {
  if (boltomozg.language === document.documentElement.lang) return;
  guide = document.createElement('script');
  guide.src = 'guide.js';
  document.head.append(guide);
}

// After the frames that show what the page has just put on it (the box, or
// the page below it), once they are on screen; a hidden page makes no frames.
function afterFrames(count, then) {
  if (document.visibilityState === 'hidden') setTimeout(then);
  else if (count) requestAnimationFrame(() => afterFrames(count - 1, then));
  else setTimeout(then);
}

// Once the first box is on screen: the page below it and the worker, and
// once that is on screen too, the guide, which asks for nothing before it.
function afterFirstBox() {
  clearTimeout(slow);
  reveal();
  keep();
  afterFrames(2, explain);
}

// A new release that waits takes over at the end of a conversation, when
// the user starts again: then the page is loaded anew, from the new release.
function restart() {
  const start = () => location.assign(location.pathname);
  const waiting = registration && registration.waiting;
  if (!waiting) {
    start();
    return;
  }
  waiting.addEventListener('statechange', () => {
    if (waiting.state === 'activated' || waiting.state === 'redundant') start();
  });
  waiting.postMessage('take over');
}

// The scripts run once the page is read (defer): its elements are there.
for (const element of [summary, status, again, about]) {
  element.lang = boltomozg.language;
  element.dir = boltomozg.direction;
}
summary.textContent = pageText('summary');
about.textContent = pageText('about');
if (typeof fromDisk === 'undefined') {
  // A host's policy stricter than the page's refused the script that the
  // page holds (download.js): nothing fetches the program.
  ended(pageText('unloaded'));
} else if (fromDisk) {
  // Only a server gives the page its program: how to start one in the
  // unpacked folder, and nothing to press that cannot work.
  const [before, command, after] = pageText('fromdisk');
  const code = document.createElement('code');
  code.textContent = command;
  about.parentElement.hidden = true;
  ended([before, code, after], undefined, false);
} else {
  status.textContent = pageText('loading');
}
again.addEventListener('keydown', (event) => {
  if (held.has(event.code)) event.preventDefault();
});
again.addEventListener('keyup', (event) => {
  if (held.delete(event.code)) event.preventDefault();
});
// Again, or after the About box first: the conversation, whatever the address asked.
again.addEventListener('click', restart);
