#!/usr/bin/python3
"""The page itself in the browser: its own files only, every size from
200x200 and 400 % zoom with 44-pixel targets, the dark scheme, forced
colours, and axe-core's verdict, in Russian and in a language written
from right to left, with the page's line and subtitles for those who read
no Russian.

    look_test.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                 --words src/words/words.py [--engine firefox|webkit] [TestCase...]

The options, the same for each of the page's test files: pagetest.main.
"""

import unittest

import conversation_table as ct
import pagedialog
from pagetest import OPTIONS, WORKER_FILES, PageTest, main, right_to_left_tags


class Page(PageTest):
    """The page itself: its title and icon, its own files only under its
    Content-Security-Policy, a box that fits from a phone to a desktop, and
    the end of a run with a button to start again."""

    def test_own_files_only_and_no_faults(self):
        self.page.send("Network.enable")
        self.page.send("Log.enable")
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.violations = [];
            document.addEventListener('securitypolicyviolation',
                (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI));"""})
        self.open()
        self.check_entry(pagedialog.next_box(self.page), "B01", "first box")
        # (The guide and the subtitles come after the first box.)
        self.check_subtitle(ct.PROGRAM_NAME, self.table["B01"].text, "first box")
        self.assertEqual(self.page.evaluate("document.title"), ct.PROGRAM_NAME)
        icons = self.page.evaluate("""Promise.all([...document.querySelectorAll('link[rel=icon]')]
            .map((link) => fetch(link.href).then((r) => [r.status, r.headers.get('Content-Type'),
                                                        link.type])))""")
        self.assertEqual(icons, [[200, "image/svg+xml", "image/svg+xml"],
                                 [200, "image/png", "image/png"]])
        for key in ("{No}", "{Abort}", "Enter"):
            self.page.key(self.letters(key))
        self.check_end("a short conversation")

        origin = self.server.url()
        requests = [e["params"]["request"]["url"] for e in self.browser.events
                    if e["method"] == "Network.requestWillBeSent"]
        self.assertEqual({url[len(origin):] for url in requests if url.startswith(origin)},
                         set(WORKER_FILES))
        self.assertEqual([url for url in requests if not url.startswith(origin)], [])
        faults = [e for e in self.browser.events if e["method"] == "Runtime.exceptionThrown" or
                  (e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")
                  or (e["method"] == "Runtime.consoleAPICalled" and
                      e["params"]["type"] in ("error", "warning"))]
        self.assertEqual(faults, [])
        self.assertEqual(self.page.evaluate("violations"), [])

        # A script written into the page, or an image from elsewhere, is refused.
        elsewhere = f"http://localhost:{self.server.port}/boltomozg.png"
        self.page.call("""(elsewhere) => new Promise((done) => {
            const inline = document.createElement('script');
            inline.textContent = 'window.ranInline = true';
            document.head.append(inline);
            const image = new Image();
            image.onerror = () => done();
            image.src = elsewhere;
        })""", elsewhere)
        self.assertIsNone(self.page.evaluate("window.ranInline"))
        self.assertEqual(self.page.evaluate("violations"),
                         ["script-src-elem inline", "img-src " + elsewhere])

    # Viewports in CSS pixels, and device pixels to a CSS pixel: a 200-pixel
    # square; a 1280x720 window at 400 % zoom (320x180 at 4); the cut sizes
    # of small landscape phones; phones, a tablet, a desktop.
    SIZES = [(200, 200, 1), (320, 180, 4), (341, 192, 2), (480, 270, 2), (320, 568, 2),
             (390, 844, 3), (768, 1024, 2), (1920, 1080, 1)]
    # The longest text of the conversation, and the widest button set; each
    # with its subtitle, which the page in English has.
    WAYS = {"B16": [("B01", "Yes"), ("B05", "OK"), ("B06", "Cancel"), ("B07", "Yes")],
            "B02": [("B01", "No")]}
    LAYOUT = """(() => {
        const dialog = document.querySelector('dialog[open]');
        const d = dialog.getBoundingClientRect();
        const rect = (e) => e.getBoundingClientRect();
        const parts = [dialog.querySelector('.caption'), dialog.querySelector('.text'),
                       ...dialog.querySelectorAll('.subtitle p'),
                       ...dialog.querySelectorAll('button')];
        const logo = document.querySelector('h1 img');
        return {
            page: document.documentElement.scrollWidth <= innerWidth,
            inside: d.left >= 0 && d.right <= innerWidth && d.top >= 0 && d.bottom <= innerHeight,
            top: dialog.scrollTop === 0 && rect(parts[0]).top >= d.top &&
                 rect(parts[0]).bottom <= Math.min(d.bottom, innerHeight),
            across: dialog.scrollWidth <= dialog.clientWidth &&
                    parts.every((e) => rect(e).left >= d.left && rect(e).right <= d.right &&
                                       rect(e).width > 0),
            targets: [...dialog.querySelectorAll('button')].map((b) =>
                [Math.round(rect(b).width), Math.round(rect(b).height)]),
            // A picture drawn for the screen: a vector one, or pixels enough.
            logo: new URL(logo.currentSrc).pathname.endsWith('.svg') ||
                  logo.naturalWidth >= logo.width * devicePixelRatio,
        };
    })()"""
    # Once the logo has come (the page loads it with the page below the box).
    LOGO = """new Promise((resolve) => {
        const logo = document.querySelector('h1 img');
        if (logo.complete && logo.currentSrc) resolve(true);
        logo.addEventListener('load', () => resolve(true));
        logo.addEventListener('error', () => resolve(false));
    })"""
    # Scrolls the box one wheel step down; whether its last button is wholly in view.
    SCROLLED = """(() => {
        const dialog = document.querySelector('dialog[open]');
        const buttons = dialog.querySelectorAll('.buttons button');
        const last = buttons[buttons.length - 1].getBoundingClientRect();
        const d = dialog.getBoundingClientRect();
        return last.top >= Math.max(d.top, 0) && last.bottom <= Math.min(d.bottom, innerHeight);
    })()"""

    def test_every_size_reads_and_answers(self):
        for width, height, scale in self.SIZES:
            for name, way in self.WAYS.items():
                with self.subTest(width=width, height=height, box=name):
                    self.check_size(width, height, scale, name, way)
        self.page.send("Emulation.clearDeviceMetricsOverride")

    def check_size(self, width, height, scale, name, way):
        where = f"{name} at {width}x{height}"
        self.page.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale,
            "mobile": width < 600})
        self.open()
        for step, button in way:
            self.check_entry(pagedialog.next_box(self.page), step, "on the way")
            self.answer(self.table[step], button)
        self.check_entry(pagedialog.next_box(self.page), name, where)
        self.check_subtitle(ct.PROGRAM_NAME, self.table[name].text, where)
        self.assertTrue(self.page.evaluate(self.LOGO), where + ": no logo")
        layout = self.page.evaluate(self.LAYOUT)
        targets = layout.pop("targets")
        self.assertEqual(layout, {"page": True, "inside": True, "top": True, "across": True,
                                  "logo": True}, where)
        for target in targets:
            self.assertGreaterEqual(min(target), 44, f"{where}: a button of {target} pixels")
        # The wheel brings the last button into view; a click on it answers.
        x, y = self.page.call("""() => {
            const r = document.querySelector('dialog[open] .content').getBoundingClientRect();
            return [r.left + r.width / 2, Math.max(r.top, 0) + 10];
        }""")
        for _ in range(50):
            if self.page.evaluate(self.SCROLLED):
                break
            self.page.send("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": 60})
            pagedialog.same_box(self.page)  # a frame for the scroll to land
        self.assertTrue(self.page.evaluate(self.SCROLLED), where + ": the last button not reached")
        last = self.table[name].buttons[-1]
        self.page.click("dialog[open] .buttons button", self.words.label(last))
        self.check_entry(pagedialog.next_box(self.page), self.table[name].next[last],
                         where + ": after " + last)

    def test_dark_scheme_follows_the_system(self):
        colours = """(() => {
            const luminance = (element, property) => {
                const [r, g, b] = getComputedStyle(element)[property].match(/\\d+/g).map(Number);
                return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
            };
            const dialog = document.querySelector('dialog[open]');
            return [luminance(document.documentElement, 'backgroundColor'),
                    luminance(dialog, 'backgroundColor'), luminance(dialog, 'color'),
                    luminance(dialog.querySelector('.buttons button'), 'backgroundColor')];
        })()"""
        seen = {}
        for scheme in ("light", "dark"):
            self.page.send("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            self.open()
            self.check_entry(pagedialog.next_box(self.page), "B01", scheme)
            seen[scheme] = self.page.evaluate(colours)
        self.page.send("Emulation.setEmulatedMedia", {"features": []})
        page, box, text, button = seen["light"]
        self.assertTrue(page > 0.8 and box > 0.8 and button > 0.8 and text < 0.2, seen)
        page, box, text, button = seen["dark"]
        self.assertTrue(page < 0.2 and box < 0.2 and button < 0.3 and text > 0.8, seen)

    # Under forced colours: the heading's colours against the system's, the
    # frames of the default button and of the others, and the close control's
    # frame and colour against the system's grey.
    FORCED = """(() => {
        const probe = document.body.appendChild(document.createElement('span'));
        const system = (colour) => {
            probe.style.color = colour;
            return getComputedStyle(probe).color;
        };
        const frame = (element) => {
            const style = getComputedStyle(element);
            return style.borderTopStyle === 'none' ? 0 : parseFloat(style.borderTopWidth);
        };
        const dialog = document.querySelector('dialog[open]');
        const [first, ...others] = dialog.querySelectorAll('.buttons button');
        const close = dialog.querySelector('.close');
        const heading = getComputedStyle(document.querySelector('h1')).color;
        const seen = {
            forced: matchMedia('(forced-colors: active)').matches,
            heading: heading === system('CanvasText'),
            defaultStandsOut: others.every((button) => frame(first) > frame(button)),
            closeFramed: frame(close) > 0,
            closeGrey: getComputedStyle(close).color === system('GrayText'),
        };
        probe.remove();
        return seen;
    })()"""

    def test_forced_colours(self):
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.page.send("Emulation.setEmulatedMedia", {"features": [
                    {"name": "forced-colors", "value": "active"},
                    {"name": "prefers-color-scheme", "value": scheme}]})
                self.open()
                self.check_entry(pagedialog.next_box(self.page), "B01", scheme)
                # Away from the default button: its focus ring marks it no more.
                self.page.key("Tab")
                self.assertEqual(self.page.evaluate(self.FORCED), {
                    "forced": True, "heading": True, "defaultStandsOut": True,
                    "closeFramed": False, "closeGrey": True}, scheme)
        self.page.send("Emulation.setEmulatedMedia", {"features": []})


class Judged(PageTest):
    """axe-core's verdict on the page, Russian as its users see it, in the
    light and the dark scheme: each button set's box, the About box, and the
    end of a run, once the page's guide has come (with the subtitles where
    the language is not Russian). No violation of any of its rules."""

    language = "ru"
    # What is judged, and the keys that lead there from the page's address.
    PLACES = [("YesNo", "", []), ("AbortRetryIgnore", "", ["{No}"]), ("OK", "", ["Enter"]),
              ("OKCancel", "", ["Enter", "Enter"]), ("About", "?/help", []),
              ("the end", "", ["{No}", "{Ignore}", "Enter"])]
    RUN = """axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations.map(
        (v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.html) })))"""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(OPTIONS.axe, encoding="utf-8") as f:
            cls.axe = f.read()

    def test_no_violations(self):
        # Only Chromium's protocol sets the scheme that the page sees.
        for scheme in ("light", "dark") if OPTIONS.engine == "chromium" else ("light",):
            if OPTIONS.engine == "chromium":
                self.page.send("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            for place, query, keys in self.PLACES:
                with self.subTest(scheme=scheme, place=place):
                    self.open("index.html" + query)
                    for key in keys:
                        pagedialog.next_box(self.page)
                        self.page.key(self.letters(key))
                    box = pagedialog.next_box(self.page)
                    self.assertEqual(box is None, place == "the end", place)
                    if box:
                        self.check_subtitle(box["caption"], box["text"], place)
                    self.guide()
                    self.page.run(self.axe)
                    self.assertEqual(self.page.evaluate(self.RUN), [], place)


class JudgedRightToLeft(Judged):
    """The same verdict on the page in the first language of the tables
    that is written from right to left."""

    @classmethod
    def setUpClass(cls):
        tags = right_to_left_tags()
        if not tags:
            raise unittest.SkipTest("no table is written from right to left")
        cls.language = tags[0]
        super().setUpClass()


if __name__ == "__main__":
    main(__doc__)
