'use strict';
// The program's message box as a modal page dialog, one at a time, with the
// rules of the Windows and Qt boxes: the buttons in the program's order with
// a mnemonic each, the first one default and focused; Enter and Space press
// the focused button, Tab and Shift+Tab go round the buttons, a mnemonic
// letter (with or without Alt) presses its button; Esc and the close control
// give what the program says they give, and nothing on the boxes where they
// give nothing. The text is set as text, never read as markup.
const boltomozg = (() => {
  // The table of words (src/words/), which the build puts before this file:
  // each language's names, its direction, the labels of each button set by
  // result, each with an & before its letter key on that set's box, the
  // icon words, the close control's name, the page's texts.
  const WORDS = BOLTOMOZG_WORDS;
  const ENGLISH = WORDS.en;
  // Each name that a language answers to (its tag and its other names, in
  // lower case): the first table that names it, as on the Linux boxes.
  const ANSWERS = new Map();
  for (const [tag, table] of Object.entries(WORDS)) {
    for (const name of table.names || [tag.toLowerCase()]) {
      if (!ANSWERS.has(name)) ANSWERS.set(name, tag);
    }
  }

  // The tag of the table for a language's name (a tag such as sr-Latn-RS,
  // or a locale's name such as sr_RS@latin), tried from its most exact form
  // to the language alone, by the rule of the Linux boxes
  // (src/words/words.cpp, WORDSFORNAME); undefined where none answers.
  function tagForName(name) {
    const at = name.indexOf('@');
    const modifier = at < 0 ? '' : name.slice(at + 1);
    const [language, ...subtags] = (at < 0 ? name : name.slice(0, at)).split('.')[0]
      .replace(/[A-Z]/g, (c) => c.toLowerCase()).split(/[_-]/);
    let script = '';
    let region = '';
    for (const subtag of subtags) {
      if (subtag.length === 4 && /^[a-z]/.test(subtag) && !script && !region) script = subtag;
      else if ((subtag.length === 2 || subtag.length === 3) && !region) region = subtag;
    }
    if (modifier === 'latin' && !script) script = 'latn';
    if (language.length < 2 || language.length > 3 || language === 'c') return undefined;
    const tried = [script && region && `${language}-${script}-${region}`,
      script && `${language}-${script}`, region && `${language}-${region}`, language];
    return tried.filter(Boolean).map((tried) => ANSWERS.get(tried)).find(Boolean);
  }

  // The first language that the browser prefers and the table has, English otherwise.
  const language = (navigator.languages || [navigator.language || ''])
    .map((name) => tagForName(String(name))).find(Boolean) || 'en';
  const words = WORDS[language];
  const direction = words.direction === 'rtl' ? 'rtl' : 'ltr';

  // A word of the language, by its keys in the table ('icons', 'stop'):
  // English's where the table lacks it, or holds something else than a word
  // where English has one (or a list of them), so that no table can break
  // the box or the page.
  const shape = (value) => (Array.isArray(value) ? value.map(shape).join() : typeof value);
  const find = (table, keys) => keys.reduce(
    (found, key) => (found && typeof found === 'object' ? found[key] : undefined), table);
  function wordOf(...keys) {
    const ours = find(words, keys);
    const english = find(ENGLISH, keys);
    return shape(ours) === shape(english) ? ours : english;
  }

  // The icon in bits 4-7 of the style word; none for 0. Drawn on a 32-unit grid.
  const ICONS = {
    0x10: ['stop', '<circle cx="16" cy="16" r="15" fill="#d32f2f"/>' +
      '<path d="M10.5 10.5l11 11m0-11l-11 11" stroke="#fff" stroke-width="3.4" ' +
      'stroke-linecap="round"/>'],
    0x20: ['question', '<circle cx="16" cy="16" r="15" fill="#1e66c8"/>' +
      '<path d="M11.6 12.4a4.4 4.4 0 1 1 6.6 3.8c-1.5.9-2.2 1.7-2.2 3.4v.6" stroke="#fff" ' +
      'stroke-width="3.2" fill="none" stroke-linecap="round"/><circle cx="16" cy="24.2" r="2" ' +
      'fill="#fff"/>'],
    0x30: ['exclamation', '<path d="M16 2.5L30.5 28.5h-29z" fill="#f7c325" stroke="#9a7400" ' +
      'stroke-width="1.5" stroke-linejoin="round"/><path d="M16 11v9" stroke="#222" ' +
      'stroke-width="3.2" stroke-linecap="round"/><circle cx="16" cy="24.3" r="1.9" fill="#222"/>'],
    0x40: ['information', '<circle cx="16" cy="16" r="15" fill="#1e66c8"/>' +
      '<circle cx="16" cy="9.4" r="2.2" fill="#fff"/><path d="M16 14.5v9.5" stroke="#fff" ' +
      'stroke-width="3.4" stroke-linecap="round"/>'],
  };
  const SVG = 'http://www.w3.org/2000/svg';
  const CROSS = '<path d="M9 9l14 14m0-14L9 23" stroke="currentColor" stroke-width="2.4" ' +
    'stroke-linecap="round"/>';

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function picture(drawing, className) {
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', '0 0 32 32');
    svg.setAttribute('class', className);
    svg.innerHTML = drawing; // our own constant drawing, never the program's text
    return svg;
  }

  // A letter in lower case, as one letter: JavaScript's lower case of the
  // Turkish İ is i and a combining dot, which no key types.
  const lower = (letter) => (letter === '\u0130' ? 'i' : letter.toLowerCase());

  // A label's letter key, the letter after its &, and where it stands; none
  // for a label without one.
  function letterOf(marked) {
    const at = marked.indexOf('&') + 1;
    const letter = at > 0 && at < marked.length ? String.fromCodePoint(marked.codePointAt(at)) : '';
    return { at, letter };
  }

  // The label with its letter key underlined; gives the key.
  function labelled(button, marked) {
    const { at, letter } = letterOf(marked);
    if (!letter) {
      button.append(marked.replace('&', ''));
      return '';
    }
    button.append(marked.slice(0, at - 1), element('u', '', letter),
      marked.slice(at + letter.length));
    button.setAttribute('aria-keyshortcuts', 'Alt+' + letter.toUpperCase());
    return lower(letter);
  }

  let serial = 0;

  function open(caption, text, style, results, escape) {
    return new Promise((resolve) => {
      const id = 'box' + ++serial;
      const dialog = element('dialog', 'box');
      dialog.setAttribute('role', 'alertdialog');
      dialog.setAttribute('aria-modal', 'true');
      dialog.setAttribute('aria-labelledby', id + '-caption');
      dialog.setAttribute('aria-describedby', id + '-text');

      const bar = element('div', 'titlebar');
      const title = element('h2', 'caption', caption);
      title.id = id + '-caption';
      const close = element('button', 'close');
      close.type = 'button';
      close.tabIndex = -1; // Esc is its key; Tab goes round the answers
      close.lang = language;
      close.setAttribute('aria-label', wordOf('close'));
      close.setAttribute('aria-keyshortcuts', 'Escape');
      close.disabled = !escape;
      close.append(picture(CROSS, 'cross'));
      bar.append(title, close);

      const content = element('div', 'content');
      const icon = ICONS[style & 0xf0];
      if (icon) {
        const drawn = picture(icon[1], 'icon');
        drawn.setAttribute('role', 'img');
        drawn.setAttribute('lang', language);
        drawn.setAttribute('aria-label', wordOf('icons', icon[0]));
        drawn.dataset.icon = icon[0];
        content.append(drawn);
      }
      const message = element('p', 'text', text);
      message.id = id + '-text';
      content.append(message);

      // The buttons in the box's language; where it is written from right
      // to left, the first stands on the right, as that language's own
      // boxes have it. (The program's text is Russian, left to right.)
      const row = element('div', 'buttons');
      row.lang = language;
      row.dir = direction;
      // The button set in bits 0-3 of the style word.
      const set = style & 0x0f;
      const buttons = results.map((result, index) => {
        const button = element('button', index === 0 ? 'default' : '');
        button.type = 'button';
        const mnemonic = labelled(button, wordOf('buttons', set, result) || String(result));
        // The English initials press the buttons in every language.
        const english = lower(letterOf(find(ENGLISH, ['buttons', set, result]) || '').letter);
        button.addEventListener('click', () => finish(result));
        row.append(button);
        return { button, result, mnemonic, english };
      });
      dialog.append(bar, content, row);

      let done = false;
      function finish(result) {
        if (done) return;
        done = true;
        document.removeEventListener('keydown', onKey, true);
        dialog.close();
        dialog.remove();
        resolve(result);
      }
      close.addEventListener('click', () => escape && finish(escape));

      // Keys are read on the whole document while the box is up: whatever
      // the browser would do with the ones that the box takes, it does not.
      function onKey(event) {
        if (event.ctrlKey || event.metaKey) return;
        const focused = Math.max(0, buttons.findIndex((b) => b.button === document.activeElement));
        let answer = null;
        if (event.key === 'Escape') {
          answer = escape;
        } else if (event.key === 'Enter' || event.key === ' ') {
          answer = buttons[focused].result;
        } else if (event.key === 'Tab' || event.code === 'Tab') {
          // (by its code too: WebKitGTK may name Shift+Tab's key Unidentified)
          const step = event.shiftKey ? buttons.length - 1 : 1;
          buttons[(focused + step) % buttons.length].button.focus();
          answer = 0;
        } else {
          // The letter as typed; with Alt some systems type another character,
          // so there the Latin letter of the key counts too.
          const typed = lower(event.key);
          const latin = /^Key[A-Z]$/.test(event.code) ? event.code.slice(3).toLowerCase() : '';
          const pressed = (letter) => letter !== '' &&
            (letter === typed || (event.altKey && letter === latin));
          // A letter that two buttons mark presses the first of them from
          // the focused button on, as the Windows boxes under Wine do.
          const around = [...buttons.slice(focused), ...buttons.slice(0, focused)];
          const chosen = around.find((b) => pressed(b.mnemonic)) ||
            around.find((b) => pressed(b.english));
          if (!chosen) return;
          answer = chosen.result;
        }
        event.preventDefault();
        event.stopPropagation();
        // A held key answers one box, not the ones after it.
        if (answer && !event.repeat) finish(answer);
      }
      document.addEventListener('keydown', onKey, true);
      // The focus stays on the buttons: a click beside them, or on the close
      // control where it does nothing, gives it back to the button that had it.
      let focusedButton = buttons[0].button;
      dialog.addEventListener('focusin', (event) => {
        if (buttons.some((b) => b.button === event.target)) focusedButton = event.target;
        else if (event.target !== close || close.disabled) {
          focusedButton.focus({ preventScroll: true });
        }
      });
      // A close request that is not a key (a phone's back gesture) acts as Esc;
      // where Esc gives nothing the box stays, and it comes back should the
      // browser close it all the same.
      dialog.addEventListener('cancel', (event) => {
        event.preventDefault();
        if (escape) finish(escape);
      });
      dialog.addEventListener('close', () => {
        if (!done) dialog.showModal();
      });

      document.body.append(dialog);
      dialog.showModal();
      // Opened at its top: where the screen is too small for the box, the
      // caption and the text come first, and the buttons a scroll below.
      buttons[0].button.focus({ preventScroll: true });
      dialog.scrollTop = 0;
    });
  }

  // One box at a time: a box asked for while another is up waits for it.
  let queue = Promise.resolve();
  function showDialog(caption, text, style, results, escape) {
    const shown = queue.then(() => open(caption, text, style, results, escape));
    queue = shown;
    return shown;
  }

  return { language, direction, wordOf, showDialog };
})();
