'use strict';
// The subtitles for those who read no Russian, loaded once the first box is
// up where the page's language is not the conversation's own (page.js):
// under each box in English (or in the page's language, where
// src/words/subtitles has it), with a control at the end of the page that
// turns them on and off, which the page remembers. The build puts its table
// before this file (subtitles.py): BOLTOMOZG_SUBTITLES, each subtitled
// language's label for the control.
(() => {
  const make = (name, className, text) => {
    const made = document.createElement(name);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };
  const language = boltomozg.language;
  const tag = Object.hasOwn(BOLTOMOZG_SUBTITLES, language) ? language : 'en';
  if (!Object.hasOwn(BOLTOMOZG_SUBTITLES, tag)) return;
  const spoken = (made) => {
    made.lang = tag;
    made.dir = BOLTOMOZG_WORDS[tag] && BOLTOMOZG_WORDS[tag].direction === 'rtl' ? 'rtl' : 'ltr';
    return made;
  };

  // The choice, kept where the browser keeps a page's things. A browser that
  // refuses (or has no storage, or throws at the asking) shows subtitles at
  // each visit, and the choice holds while the page is open.
  const KEPT = 'boltomozg subtitles';
  let on = true;
  try {
    on = localStorage.getItem(KEPT) !== 'off';
  } catch {
    // nothing kept
  }
  const control = spoken(make('p', 'subtitles'));
  const label = make('label', '', BOLTOMOZG_SUBTITLES[tag]);
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.id = 'subtitles';
  box.checked = on;
  label.prepend(box);
  control.append(label);
  // At the end of the page, where it moves nothing that is there.
  document.querySelector('main').append(control);

  // A line's key in the table: FNV-1a over its UTF-16 code units, five
  // digits of base 36, as subtitles.py writes it (the Russian lines
  // themselves would make the file twice as large).
  function key(text) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
    return ((hash >>> 0) % 60466176).toString(36);
  }

  // The subtitles by their line's key, once fetched (after the first box);
  // where they cannot be, no subtitles, and the boxes as they are.
  let table = null;
  let asked = null;
  function ask() {
    asked = asked || fetch(`subtitles-${tag}.json`)
      .then((response) => (response.ok ? response.json() : null))
      .then((fetched) => {
        table = fetched;
        show(document.querySelector('dialog[open]'));
      })
      .catch(() => {});
  }

  // The box's caption and text, line by line, in the subtitles' language;
  // none where the table lacks a line of it (a box the conversation has not).
  function subtitle(dialog) {
    const caption = dialog.querySelector('.caption');
    const text = dialog.querySelector('.text');
    if (!table || !caption || !text) return null;
    const lines = [caption.textContent, ...text.textContent.split('\n')]
      .map((shown) => (!shown ? '' : Object.hasOwn(table, key(shown)) ? table[key(shown)] : null));
    if (lines.includes(null)) return null;
    const made = spoken(make('div', 'subtitle'));
    made.append(make('p', 'subtitle-caption', lines[0]),
      make('p', 'subtitle-text', lines.slice(1).join('\n')));
    return made;
  }

  // The subtitle goes into the box, after its icon and text and before its
  // buttons, and nowhere into what names or describes the box
  // (aria-labelledby, aria-describedby): a screen reader announces the box
  // in its own Russian words as the program says them, and reading on, the
  // subtitle next, in its own language, before the buttons. Hidden from it
  // instead, the subtitle would leave those who cannot see it the one box
  // that they cannot understand.
  function show(dialog) {
    const shown = dialog && dialog.querySelector('.subtitle');
    if (!on && shown) shown.remove();
    const made = on && dialog && !shown && subtitle(dialog);
    if (made) dialog.querySelector('.content').after(made);
  }

  // Each box as it opens: the observer runs before the box is first drawn.
  new MutationObserver((records) => {
    for (const { addedNodes } of records) {
      for (const added of addedNodes) if (added instanceof HTMLDialogElement) show(added);
    }
  }).observe(document.body, { childList: true });

  box.addEventListener('change', () => {
    on = box.checked;
    try {
      localStorage.setItem(KEPT, on ? 'on' : 'off');
    } catch {
      // kept while the page is open
    }
    if (on) ask();
    show(document.querySelector('dialog[open]'));
  });
  if (on) ask();
})();
