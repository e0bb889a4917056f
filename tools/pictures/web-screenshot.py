#!/usr/bin/python3
"""The README's picture of the greeting in the browser: the built page in
headless Chromium with a Russian preference, the first box up.

    tools/run-python tools/pictures/web-screenshot.py --site build/web --out docs/web-b01.png
"""

import argparse

import browser
import pagedialog


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built page's folder")
    parser.add_argument("--out", required=True, help="the PNG file to write")
    options = parser.parse_args()
    with browser.WebServer({"/": options.site}) as server, \
            browser.Chromium(language="ru-RU") as chromium:
        page = chromium.new_page(width=720, height=420)
        page.navigate(server.url("index.html"))
        box = pagedialog.next_box(page)
        if box is None or box["focused"] != 0:
            raise SystemExit(f"no greeting with its first button focused: {box}")
        # Drawn, with the page below the box shown (once the box is up) and
        # its logo loaded.
        page.evaluate("""new Promise((shown) => {
            const main = document.querySelector('main');
            const check = () => !main.hidden && (shown(), true);
            if (!check()) new MutationObserver(check).observe(main, { attributes: true });
        }).then(() => Promise.all([...document.images].map((i) =>
            i.complete && i.naturalWidth ? i.decode() : new Promise((loaded, failed) => {
                i.addEventListener('load', () => loaded(i.decode()));
                i.addEventListener('error', failed);
            })))).then(() =>
            new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))""")
        page.screenshot(options.out)


if __name__ == "__main__":
    main()
