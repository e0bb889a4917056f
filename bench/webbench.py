#!/usr/bin/python3
"""Benchmarks of the program in the browser beside the least page that shows
a dialog the same way (bench/web/minimal.cpp: C++ awaiting a <dialog>
through Asyncify): the bytes of the page, the time from the start of a
navigation to the first dialog, and from a key press to the next dialog.
Prints Markdown tables.

    tools/run-python bench/webbench.py --web build/web --out build/bench-web

Headless Chromium from Debian on a local server (tests/support/browser.py).
Times are taken in the page, on its own clock (performance.now(), which
starts with the navigation, and a key event's timeStamp): a dialog is there
when a MutationObserver sees it open, and on screen when the next
requestAnimationFrame callback runs, as the frame that shows it is made.
Each page is visited in a browser context of its own, made for the round
and dropped after it, as a new visitor comes: a first visit, with nothing
cached and no worker, and once the page's worker is active (it registers
after the first dialog) a visit again, Chromium then answering the page's
files from the worker's Cache Storage by the routes that the worker gave
it, and the yardstick's from the HTTP cache. And as a returning user comes,
in a context of its own again: a first visit, the worker active, every
worker stopped, a visit again; beside the yardstick with the same kind of
offline copy (bench/web/offline.html and its worker), whose routes the
warm-up rounds check. The visits take turns in an order that rotates from
round to round; a figure is a median, a ratio the median of the ratios
within a round.

With --lighthouse, Lighthouse (npm, pinned by bench/web's lock and installed
there) scores the installed page with Debian's Chromium, mobile and desktop,
and the scores go into docs/BENCHMARKS.md between its Lighthouse markers.
"""

import argparse
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import browser
import conversation_table as ct

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(os.path.dirname(HERE), "tests", "conversation.tsv")
ROUNDS = 41
WARMUP = 2
CONVERSATIONS = 9
PAGE_FILES = ["index.html", "page.js", "boltomozg.js", "boltomozg.wasm"]
# And what the page brings beside: the worker, what it keeps, the icon.
APP_FILES = PAGE_FILES + ["manifest.webmanifest", "worker.js", "boltomozg.svg",
                          "boltomozg-192.png", "guide.js", "subtitles-en.json"]
BENCHMARKS = os.path.join(os.path.dirname(HERE), "docs", "BENCHMARKS.md")
CATEGORIES = ["performance", "accessibility", "best-practices"]
MINIMAL_FILES = ["minimal.html", "minimal.js", "minimal.wasm"]
# The yardstick with an offline copy, in a folder of its own (its worker's
# scope): the same script and program.
OFFLINE_FILES = ["offline.html", "offline-worker.js"]
# The yardstick's flags: the program's, less what only the program needs
# (its exceptions, its exit code, its own run-time pieces).
MINIMAL_FLAGS = ["-Os", "-sASYNCIFY", "-sENVIRONMENT=web", "-sFILESYSTEM=0",
                 "-sDYNAMIC_EXECUTION=0", "-sALLOW_MEMORY_GROWTH", "-sMALLOC=emmalloc"]

# Installed before any of a page's scripts run: the page's clock at each key
# press, before the page's own handlers see it, and for each dialog that
# opens the clock then, the last key press before, and the clock when the
# frame that shows it is made (its requestAnimationFrame callback).
CLOCK = r"""
window.__bench = { key: null, last: null, dialogs: [], notify: null };
addEventListener('keydown', (e) => { __bench.key = e.timeStamp; }, true);
new MutationObserver(() => {
  const dialog = document.querySelector('dialog[open]');
  if (!dialog || dialog === __bench.last) return;
  __bench.last = dialog;
  const seen = { there: performance.now(), key: __bench.key };
  __bench.dialogs.push(seen);
  requestAnimationFrame(() => {
    seen.frame = performance.now();
    if (__bench.notify) __bench.notify();
  });
}).observe(document, { subtree: true, childList: true, attributes: true });
"""
# The dialog of the given number, once it is on screen.
DIALOG = r"""
(number) => new Promise((resolve) => {
  const check = () => {
    const seen = __bench.dialogs[number];
    if (seen && seen.frame !== undefined) resolve(seen);
    else __bench.notify = check;
  };
  check();
})
"""


def build_minimal(out):
    """The yardstick, built with Debian's emscripten into `out`, and beside
    it in `out`/offline the one with an offline copy. Gives that folder."""
    os.makedirs(out, exist_ok=True)
    shutil.copy(os.path.join(HERE, "web", "minimal.html"), out)
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["em++", "-std=c++20", os.path.join(HERE, "web", "minimal.cpp"),
                    *MINIMAL_FLAGS, "-o", os.path.join(out, "minimal.js")],
                   check=True, env=env)
    offline = os.path.join(out, "offline")
    os.makedirs(offline, exist_ok=True)
    for name in MINIMAL_FILES[1:]:
        shutil.copy(os.path.join(out, name), offline)
    for name in OFFLINE_FILES:
        shutil.copy(os.path.join(HERE, "web", name), offline)
    return offline


def sizes(folder, files):
    raw = zipped = 0
    for name in files:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        raw += len(data)
        zipped += len(gzip.compress(data, 9, mtime=0))
    return raw, zipped


def navigate(page, url):
    page.send("Page.navigate", {"url": url})
    page.browser.wait_event("Page.domContentEventFired", page.session)


def visitor(chromium):
    """A browser context of its own and a page in it, with the clock; the
    context's id and the page."""
    context = chromium.send("Target.createBrowserContext")["browserContextId"]
    target = chromium.send("Target.createTarget", {"url": "about:blank",
                                                   "browserContextId": context})["targetId"]
    session = chromium.send("Target.attachToTarget", {"targetId": target, "flatten": True})
    page = browser.Page(chromium, target, session["sessionId"])
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": CLOCK})
    return context, page


def first_dialog(page, url):
    """Navigation to the first dialog: (open, on screen)."""
    navigate(page, url)
    dialog = page.call(DIALOG, 0)
    return dialog["there"], dialog["frame"]


def first_dialogs(chromium, url, worker):
    """Navigation to the first dialog, open and on screen, on a first visit
    and on a visit again, in a browser context of their own. A page with a
    `worker` is visited again once it is active."""
    context, page = visitor(chromium)
    seen = []
    for visit in ("first", "again"):
        seen.append(first_dialog(page, url))
        if worker and visit == "first":
            page.evaluate("navigator.serviceWorker.ready.then(() => true)")
    chromium.send("Target.disposeBrowserContext", {"browserContextId": context})
    return seen


# Once the worker has done its activation, which stopping it would cut short.
ACTIVATED = """navigator.serviceWorker.ready.then((registration) => {
  const worker = registration.active;
  return worker.state === 'activated' || new Promise((done) => {
    worker.addEventListener('statechange', () => worker.state === 'activated' && done(true));
  });
})"""


def returning(chromium, url, check):
    """Navigation to the first dialog, open and on screen, on a visit again
    with the worker stopped, as a returning user finds it: in a browser
    context of its own, a first visit, the worker active, every worker of
    the context stopped. With `check`, every file of the page's folder is
    to come from the cache by the worker's routes."""
    context, page = visitor(chromium)
    first_dialog(page, url)
    page.evaluate(ACTIVATED)
    # (The domain's reports of the workers, which it gives once enabled,
    # end with it before the visit.)
    page.send("ServiceWorker.enable")
    page.send("ServiceWorker.stopAllWorkers")
    page.send("ServiceWorker.disable")
    if check:
        page.send("Network.enable")
    seen = first_dialog(page, url)
    chromium.send("Target.disposeBrowserContext", {"browserContextId": context})
    mine = [e for e in chromium.events if e.get("sessionId") == page.session]
    chromium.events[:] = [e for e in chromium.events if e.get("sessionId") != page.session]
    if check:
        folder = url[:url.rindex("/") + 1]
        sources = {}
        for event in mine:
            response = event["params"].get("response", {})
            if event["method"] == "Network.responseReceived" and \
                    response["url"].startswith(folder):
                routed = response.get("serviceWorkerRouterInfo", {})
                sources[response["url"]] = routed.get("actualSourceType", "not routed")
        if url not in sources or set(sources.values()) != {"cache"}:
            sys.exit(f"{url}: not all from the routes' cache on a visit again: {sources}")
    return seen


def answers(page, url, keys):
    """Key press to the next dialog, open and on screen, for each key of a run."""
    navigate(page, url)
    times = []
    for number, key in enumerate(keys, 1):
        page.call(DIALOG, number - 1)
        page.key(key)
        seen = page.call(DIALOG, number)
        times.append((seen["there"] - seen["key"], seen["frame"] - seen["key"]))
    return times


def lighthouse(modules, page, out):
    """Lighthouse's scores of the installed page, mobile and desktop, as a
    Markdown table."""
    cli = os.path.join(modules, "lighthouse", "cli", "index.js")
    scores = {}
    with browser.WebServer({"/": page}) as server:
        for form in ("mobile", "desktop"):
            report = os.path.join(out, f"lighthouse-{form}.json")
            profile = tempfile.mkdtemp(prefix="lighthouse-", dir=out)
            flags = f"--headless --no-sandbox --disable-gpu --user-data-dir={profile}"
            subprocess.run(["node", cli, server.url("index.html"), "--quiet",
                            "--output=json", f"--output-path={report}",
                            f"--only-categories={','.join(CATEGORIES)}",
                            f"--chrome-flags={flags}"] +
                           (["--preset=desktop"] if form == "desktop" else []),
                           check=True, env=dict(os.environ, CHROME_PATH="/usr/bin/chromium",
                                                TMPDIR=out))
            shutil.rmtree(profile, ignore_errors=True)
            with open(report, encoding="utf-8") as f:
                result = json.load(f)
            scores[form] = {c: round(100 * result["categories"][c]["score"]) for c in CATEGORIES}
            version = result["lighthouseVersion"]
    lines = [f"Lighthouse {version}, the installed page served from 127.0.0.1:", "",
             "| form | " + " | ".join(CATEGORIES) + " |", "|---|" + "---:|" * len(CATEGORIES)]
    lines += [f"| {form} | " + " | ".join(str(s[c]) for c in CATEGORIES) + " |"
              for form, s in scores.items()]
    return "\n".join(lines)


def write_scores(table):
    """The table into docs/BENCHMARKS.md, between its Lighthouse markers."""
    with open(BENCHMARKS, encoding="utf-8") as f:
        text = f.read()
    marked = re.compile(r"(<!-- lighthouse -->\n)(?:.*?\n)?(<!-- /lighthouse -->)", re.S)
    if not marked.search(text):
        sys.exit(f"{BENCHMARKS}: no <!-- lighthouse --> markers")
    with open(BENCHMARKS, "w", encoding="utf-8") as f:
        f.write(marked.sub(lambda m: m.group(1) + table + "\n" + m.group(2), text))


def median(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True, help="the built page (build/web)")
    parser.add_argument("--out", required=True, help="where the yardstick is built")
    parser.add_argument("--lighthouse", metavar="NODE_MODULES",
                        help="Lighthouse's node_modules; with --page, its scores")
    parser.add_argument("--page", help="the installed page: timed, sized and scored by "
                        "Lighthouse (without it, --web is timed and sized)")
    options = parser.parse_args()
    started = time.monotonic()
    if options.lighthouse:
        table = lighthouse(options.lighthouse, options.page, os.path.abspath(options.out))
        print(table + "\n")
        write_scores(table)
    offline = build_minimal(options.out)

    table = ct.load(TABLE)
    way = ct.longest(table)
    # The answers that bring up another dialog: all but the closing one.
    keys = ["Enter" if button == table[name].buttons[0] else button[0].lower()
            for name, button in way[:-1]]
    pages = {"Boltomozg": "/program/index.html", "minimal": "/minimal/minimal.html"}
    figures = {name: {"cold": [], "warm": [], "cold frame": [], "warm frame": []}
               for name in pages}
    # A returning user's visit again, the worker stopped: the program's and
    # that of the yardstick with an offline copy.
    returning_pages = {"Boltomozg": pages["Boltomozg"], "offline": "/offline/offline.html"}
    stopped = {name: {"open": [], "frame": []} for name in returning_pages}
    ratios = {"cold": [], "warm": [], "stopped": [], "offline": []}
    site = options.page or options.web
    roots = {"/program/": site, "/minimal/": options.out, "/offline/": offline}
    with browser.WebServer(roots) as server, browser.Chromium() as chromium:
        page = chromium.new_page()
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": CLOCK})
        order = [(name, False) for name in pages] + [(name, True) for name in returning_pages]
        for round_number in range(WARMUP + ROUNDS):
            order = order[1:] + order[:1]
            seen = {}
            for name, stop in order:
                if stop:
                    seen[name + " stopped"] = returning(
                        chromium, server.url(returning_pages[name][1:]), round_number < WARMUP)
                else:
                    seen[name] = first_dialogs(chromium, server.url(pages[name][1:]),
                                               name == "Boltomozg")
            if round_number < WARMUP:
                continue
            for name in pages:
                for kind, (there, frame) in zip(("cold", "warm"), seen[name]):
                    figures[name][kind].append(there)
                    figures[name][kind + " frame"].append(frame)
            for number, kind in enumerate(("cold", "warm")):
                ratios[kind].append(seen["Boltomozg"][number][0] / seen["minimal"][number][0])
            for name in stopped:
                stopped[name]["open"].append(seen[name + " stopped"][0])
                stopped[name]["frame"].append(seen[name + " stopped"][1])
            ratios["stopped"].append(seen["Boltomozg stopped"][0] / seen["offline stopped"][0])
            ratios["offline"].append(seen["offline stopped"][0] / seen["minimal"][1][0])

        program_answers, minimal_answers = [], []
        for run in range(CONVERSATIONS + 1):
            program = answers(page, server.url("program/index.html"), keys)
            minimal = answers(page, server.url("minimal/minimal.html"), ["Enter"])
            if run:
                program_answers += program
                minimal_answers += minimal

    program_bytes = sizes(site, PAGE_FILES)
    minimal_bytes = sizes(options.out, MINIMAL_FILES)
    print("### The page's bytes (html, css and js, wasm)\n")
    print("| page | raw | gzip -9 |")
    print("|---|---:|---:|")
    for name, (raw, zipped) in (("Boltomozg", program_bytes), ("minimal", minimal_bytes)):
        print(f"| {name} | {raw} | {zipped} |")
    print(f"| ratio | {program_bytes[0] / minimal_bytes[0]:.2f} | "
          f"{program_bytes[1] / minimal_bytes[1]:.2f} |")
    each = (f"{name} {'/'.join(map(str, sizes(site, [name])))}" for name in APP_FILES)
    print("\nThe program's files, raw and gzip -9: " + ", ".join(each))
    raw, zipped = sizes(site, APP_FILES)
    print(f"\nThe whole installed page, worker and icon included: {raw} raw, {zipped} gzip -9")

    print(f"\n### Navigation to the first dialog (ms, median of {ROUNDS})\n")
    print("| page | first visit: open | on screen | again: open | on screen "
          "| again, worker stopped: open | on screen |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, row in (("Boltomozg", "Boltomozg"), ("minimal", "minimal"),
                      ("offline", "minimal with an offline copy")):
        cells = ["", "", "", ""]
        if name in figures:
            f = figures[name]
            cells = [f"{median(f[kind]):.1f}" for kind in ("cold", "cold frame", "warm",
                                                           "warm frame")]
        if name in stopped:
            cells += [f"{median(stopped[name][kind]):.1f}" for kind in ("open", "frame")]
        else:
            cells += ["", ""]
        print(f"| {row} | " + " | ".join(cells) + " |")
    print(f"| ratio | {median(ratios['cold']):.2f} | | {median(ratios['warm']):.2f} | "
          f"| {median(ratios['stopped']):.2f} | |")
    print("\nThe ratios: Boltomozg to the minimal page on a first visit and a visit "
          "again; with the worker stopped, to the minimal page with an offline copy. "
          "That page's own visit again, its worker stopped, to the plain minimal page's: "
          f"{median(ratios['offline']):.2f}.")

    print("\n### Key press to the next dialog (ms)\n")
    print("| page | answers | open: median | max | on screen: median | max |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, times in (("Boltomozg", program_answers), ("minimal", minimal_answers)):
        opened, shown = [t[0] for t in times], [t[1] for t in times]
        print(f"| {name} | {len(times)} | {median(opened):.2f} | {max(opened):.2f} | "
              f"{median(shown):.1f} | {max(shown):.1f} |")
    print(f"\n{time.monotonic() - started:.0f} s in all.", file=sys.stderr)


if __name__ == "__main__":
    main()
