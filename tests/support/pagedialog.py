"""The program's page as a user and a screen reader see it: the dialog up
now, read back from the page (its caption and text through the elements
that aria-labelledby and aria-describedby name, its icon, its buttons in
order with their mnemonics and where they stand, the close control, and
the language that each of these speaks), and the end of the run; and what
the page's guide adds for those who read no Russian: the line that says
what the program is, the control of the subtitles, each box's subtitle."""

# Resolves with the first open dialog that is not the one read last, or with
# the end of the run (the exit code on the root element). Event-driven: a
# MutationObserver, no polling.
_NEXT = r"""
new Promise((resolve) => {
  const read = (dialog) => {
    const named = (attribute) => {
      const found = document.getElementById(dialog.getAttribute(attribute) || '');
      return found ? found.textContent : null;
    };
    const all = [...dialog.querySelectorAll('button')];
    const close = all.filter((b) => b.hasAttribute('aria-label') && !b.textContent.trim());
    const answers = all.filter((b) => !close.includes(b));
    const icon = dialog.querySelector('[data-icon]');
    // The language an element speaks: its own lang, or its nearest holder's.
    const lang = (element) => {
      const holder = element.closest('[lang]');
      return holder ? holder.getAttribute('lang') : null;
    };
    const text = document.getElementById(dialog.getAttribute('aria-describedby') || '');
    return {
      tag: dialog.tagName.toLowerCase(),
      role: dialog.getAttribute('role'),
      modal: dialog.matches(':modal'),
      caption: named('aria-labelledby'),
      text: named('aria-describedby'),
      textElements: text ? text.childElementCount : null,
      icon: icon ? icon.dataset.icon : null,
      iconName: icon ? icon.getAttribute('aria-label') : null,
      iconLang: icon ? lang(icon) : null,
      buttons: answers.map((b) => {
        const r = b.getBoundingClientRect();
        return {
          label: b.textContent,
          mnemonic: b.querySelector('u') ? b.querySelector('u').textContent : null,
          disabled: b.disabled,
          lang: lang(b),
          top: r.top, left: r.left, right: r.right,
        };
      }),
      focused: answers.indexOf(document.activeElement),
      close: close.map((b) => ({ name: b.getAttribute('aria-label'), lang: lang(b),
                                 disabled: b.disabled })),
    };
  };
  const check = () => {
    const dialog = document.querySelector('dialog[open]');
    if (dialog && dialog !== window.__boltomozgRead) {
      window.__boltomozgRead = dialog;
      resolve({ box: read(dialog), at: performance.now() });
      return true;
    }
    const code = document.documentElement.dataset.exitCode;
    if (!dialog && code !== undefined) {
      resolve({ exitCode: code, at: performance.now() });
      return true;
    }
    return false;
  };
  if (!check()) {
    const watch = new MutationObserver(() => check() && watch.disconnect());
    watch.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
  }
})
"""

# After two frames: is the dialog read last still up, and no other one?
_SAME = r"""
new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
  const open = [...document.querySelectorAll('dialog[open]')];
  resolve(open.length === 1 && open[0] === window.__boltomozgRead &&
          document.documentElement.dataset.exitCode === undefined);
})))
"""


def next_box(page):
    """The next dialog as a dict (see _NEXT), or None when the run ended
    instead (see exit_code)."""
    return page.evaluate(_NEXT).get("box")


def next_box_timed(page):
    """The next dialog (or None) and the page's clock when it was there,
    in milliseconds since the navigation began."""
    seen = page.evaluate(_NEXT)
    return seen.get("box"), seen["at"]


def exit_code(page):
    """The exit code that the page shows, None while the program runs."""
    return page.evaluate("document.documentElement.dataset.exitCode")


def same_box(page):
    """Whether the dialog read last is still the one up, two frames on."""
    return page.evaluate(_SAME)


# What the page says of the program, once it says it, and with SUBTITLED
# once the guide (guide.js) has come too: the line below the title (its
# text, language and direction, that it follows the title, whether it is
# shown), whether the page asked for the guide, and the control of the
# subtitles, if any (its label's text and language, whether it is checked,
# whether it ends the page).
_GUIDE = r"""
(subtitled) => new Promise((resolve) => {
  const read = () => {
    const line = document.getElementById('summary');
    const box = document.getElementById('subtitles');
    if (!line || !line.textContent || (subtitled && !box)) return false;
    const label = box && box.closest('label');
    resolve({
      line: line.textContent, lang: line.lang, dir: line.dir,
      belowTitle: line.previousElementSibling === document.querySelector('h1'),
      shown: line.getClientRects().length > 0,
      guide: document.querySelector('script[src="guide.js"]') !== null,
      control: box && { label: label.textContent, lang: label.closest('[lang]').lang,
                        checked: box.checked,
                        last: label.parentElement === document.querySelector('main').lastChild },
    });
    return true;
  };
  if (!read()) {
    const watch = new MutationObserver(() => read() && watch.disconnect());
    watch.observe(document.documentElement, { subtree: true, childList: true });
  }
})
"""

# The open dialog's subtitle (once it is there where WAIT, at once
# otherwise, null for none): its caption and text, its language and
# direction, the order of the box's caption, text, subtitle and buttons,
# and whether what names or describes the box holds any of it.
_SUBTITLE = r"""
(wait) => new Promise((resolve) => {
  const read = () => {
    const dialog = document.querySelector('dialog[open]');
    const subtitle = dialog && dialog.querySelector('.subtitle');
    if (!subtitle) return false;
    const named = ['aria-labelledby', 'aria-describedby']
      .map((attribute) => document.getElementById(dialog.getAttribute(attribute)));
    resolve({
      caption: subtitle.querySelector('.subtitle-caption').textContent,
      text: subtitle.querySelector('.subtitle-text').textContent,
      lang: subtitle.lang, dir: subtitle.dir,
      order: [...dialog.querySelectorAll('.caption, .text, .subtitle, .buttons')]
        .map((part) => part.classList[0]),
      inNames: named.some((part) => part && (subtitle.contains(part) || part.contains(subtitle))),
      shown: subtitle.getClientRects().length > 0,
    });
    return true;
  };
  if (read()) return;
  if (!wait) {
    resolve(null);
    return;
  }
  const watch = new MutationObserver(() => read() && watch.disconnect());
  watch.observe(document.body, { subtree: true, childList: true });
})
"""


def guide(page, subtitled):
    """What the page says of the program (see _GUIDE), once it says it, and
    where SUBTITLED, once the guide has come."""
    return page.call(_GUIDE, subtitled)


def subtitle(page, wait=True):
    """The open dialog's subtitle (see _SUBTITLE); with WAIT, once it has
    come, else as it is now (None for none)."""
    return page.call(_SUBTITLE, wait)
