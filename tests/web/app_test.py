#!/usr/bin/python3
"""The page as an app and as hosts serve it: installable, offline, its
caches and releases, a visit again by the browser's routes, its worker
stepping aside; the message for every way of not loading the program,
opened from disk too; the page as `make run-web` hosts it, under a
host's policy header.

    app_test.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                --words src/words/words.py [--engine firefox|webkit] [TestCase...]

The options, the same for each of the page's test files: pagetest.main.
"""

import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

import browser
import conversation_table as ct
import pagedialog
from pagetest import (ABOUT_CAPTION, OPTIONS, PAGE_FILES, SAID, TEST_PAGES, WORKER_FILES,
                      PageTest, from_disk_said, install_page, main, said_on, unloaded_said)


class App(PageTest):
    """The page as an app that people keep: installable, playable with the
    server stopped and the browser's HTTP cache off after one visit (and not
    without its worker), a visit again answered by the browser's routes;
    copies in two folders of one host that keep their
    own caches; a new release found at every start, installed only whole,
    taking over when the page is next opened or when the user starts again;
    a worker that steps aside when another site takes its address."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-app-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        cls.next_release = cls.release("next")
        return browser.WebServer({"/tests/": TEST_PAGES})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    @classmethod
    def release(cls, name):
        """Another release of the page: its page and its script mark it, its
        program carries one more (custom) section, and its worker is made
        for it."""
        folder = os.path.join(cls.work, name)
        shutil.copytree(cls.folder, folder)
        index = os.path.join(folder, "index.html")
        with open(index, encoding="utf-8") as f:
            text = f.read()
        with open(index, "w", encoding="utf-8") as f:
            f.write(text.replace("</head>", f'<meta name="release" content="{name}">\n</head>'))
        with open(os.path.join(folder, "page.js"), "a", encoding="utf-8") as f:
            f.write(f"// {name}\n")
        # A custom section: id 0, its size, its name's size, the name.
        with open(os.path.join(folder, "boltomozg.wasm"), "ab") as f:
            f.write(bytes([0, 1 + len(name), len(name)]) + name.encode())
        files = [os.path.join(folder, file) for file in WORKER_FILES]
        subprocess.run([sys.executable, OPTIONS.makeworker, "--template", OPTIONS.worker,
                        "--version", "9.9.9", "--out", os.path.join(folder, "worker.js"),
                        *files], check=True)
        return folder

    def site(self, name):
        """A folder of its own for a test, with the page installed an hour
        ago: the server says when a file was last changed to the second, and
        a browser that asks whether a file changed since then is told no
        when the new one was written within the same second."""
        folder = os.path.join(self.work, name)
        shutil.copytree(self.folder, folder)
        then = time.time() - 3600
        for file in os.listdir(folder):
            os.utime(os.path.join(folder, file), (then, then))
        return folder

    # Before the page's scripts: what becomes of the next worker that the
    # page's registration installs, "installed" or "failed".
    WATCH = """window.installed = new Promise((resolve) => {
        if (!navigator.serviceWorker) return;
        navigator.serviceWorker.getRegistration().then((r) => {
            if (!r) return;
            const follow = (worker) => {
                const check = () => {
                    if (worker.state === 'installed' || worker.state === 'activated') {
                        resolve('installed');
                    } else if (worker.state === 'redundant') {
                        resolve('failed');
                    }
                };
                worker.addEventListener('statechange', check);
                check();
            };
            if (r.installing) follow(r.installing);
            else if (r.waiting) resolve('installed');
            r.addEventListener('updatefound', () => follow(r.installing));
        });
    });"""
    MARK = "document.querySelector('meta[name=release]')?.content || ''"
    # The names of the caches that the origin holds.
    CACHES = "caches.keys()"
    # Resolves once the registration of `scope` has no worker installing or
    # waiting and its active one is activated: the new release in place.
    SETTLED = """(scope) => navigator.serviceWorker.getRegistration(scope).then((r) =>
        new Promise((resolve) => {
            const check = () => {
                if (!r.installing && !r.waiting && r.active && r.active.state === 'activated') {
                    resolve(true);
                    return;
                }
                for (const w of [r.installing, r.waiting, r.active]) {
                    if (w) w.addEventListener('statechange', check, { once: true });
                }
            };
            r.addEventListener('updatefound', check);
            check();
        }))"""

    def visit(self, server, path="index.html", page=None):
        """The page at `path`, in a tab of its own unless `page` is given,
        up to its first box and its worker active."""
        if page is None:
            page = self.browser.new_page()
            page.send("Network.enable")
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": self.WATCH})
        page.navigate(server.url(path))
        self.check_entry(pagedialog.next_box(page), "B01", path)
        page.evaluate("navigator.serviceWorker.ready.then(() => true)")
        return page

    def settle(self, server, scope):
        """Once no page of the folder is open: its new release in place."""
        other = self.browser.new_page()
        other.navigate(server.url("tests/dialog.html"))
        self.assertTrue(other.call(self.SETTLED, scope))
        other.close()

    def test_installable(self):
        with browser.WebServer({"/": self.folder}) as server:
            page = self.visit(server)
            self.assertEqual(page.send("Page.getInstallabilityErrors")["installabilityErrors"], [])
            manifest = page.send("Page.getAppManifest")
            self.assertEqual(manifest["errors"], [])
            self.assertEqual(json.loads(manifest["data"])["lang"], "ru")
            page.close()

    def plays_offline(self, page, url):
        """Whether the page at `url` holds the About box and a conversation
        with no network: the server is stopped, the HTTP cache off."""
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            page.navigate(url + "index.html?/help")
        except browser.DevToolsError:
            return False
        self.assertEqual(pagedialog.next_box(page)["caption"], ABOUT_CAPTION)
        page.key("Enter")
        self.assertEqual(pagedialog.exit_code(page), "0")
        # The app's start address, the folder, and a conversation.
        page.navigate(url)
        for name, key in (("B01", "{No}"), ("B02", "{Abort}"), ("B03", "Enter")):
            self.check_entry(pagedialog.next_box(page), name, "offline")
            page.key(self.letters(key))
        self.assertIsNone(pagedialog.next_box(page), "a box after the end")
        self.assertEqual(pagedialog.exit_code(page), "0")
        return True

    def test_offline_after_one_visit_and_not_without_the_worker(self):
        for bypass in (False, True):
            with self.subTest(bypass_worker=bypass):
                server = browser.WebServer({"/": self.folder})
                try:
                    page = self.visit(server)
                finally:
                    server.close()
                page.send("Network.setBypassServiceWorker", {"bypass": bypass})
                self.assertEqual(self.plays_offline(page, server.url()), not bypass)
                page.close()

    def test_a_visit_again_takes_the_release_from_the_routes(self):
        # Chromium answers the release's files from the cache by the routes
        # that the worker gave it at its install, without starting the
        # worker. A route that it refused, or a pattern that matches
        # nothing, would leave every file to the worker's fetch handler: the
        # page still works, only slower, and nothing else would tell.
        with browser.WebServer({"/": self.folder}) as server:
            self.visit(server).close()
            for path in ("", "index.html"):
                with self.subTest(path=path or "the folder"):
                    page = self.browser.new_page()
                    page.send("Network.enable")
                    page.navigate(server.url(path))
                    self.check_entry(pagedialog.next_box(page), "B01", path)
                    sources = {}
                    for event in self.browser.events:
                        if event["method"] == "Network.responseReceived" and \
                                event.get("sessionId") == page.session:
                            response = event["params"]["response"]
                            name = response["url"][len(server.url()):] or "index.html"
                            routed = response.get("serviceWorkerRouterInfo", {})
                            sources[name] = routed.get("actualSourceType", "the worker or network")
                    page.close()
                    # What the first box needs, at least, came: the page, its
                    # script and the program.
                    self.assertLessEqual({"index.html", "page.js", "boltomozg.js",
                                          "boltomozg.wasm"}, set(sources), sources)
                    for name, source in sources.items():
                        if name in WORKER_FILES:
                            self.assertEqual(source, "cache", name)

    def test_two_copies_on_one_host_keep_their_own_caches(self):
        a, b = self.site("a"), self.site("b")
        with browser.WebServer({"/a/": a, "/b/": b, "/tests/": TEST_PAGES}) as server:
            # Caches of the release before the folder went into their names,
            # one for each copy: each copy's worker drops only its own.
            tests = self.browser.new_page()
            tests.navigate(server.url("tests/dialog.html"))
            tests.call("""(origin) => Promise.all(['a', 'b'].map((folder) =>
                caches.open('boltomozg-2.6.0.0-' + folder).then((cache) =>
                    cache.put(origin + folder + '/index.html', new Response('old')))))
                .then(() => true)""", server.url())
            page_a = self.visit(server, "a/index.html")
            page_a.close()
            [kept_a] = [name for name in tests.evaluate(self.CACHES) if "/a/ " in name]
            self.assertEqual(sorted(n for n in tests.evaluate(self.CACHES) if "/a/ " not in n),
                             ["boltomozg-2.6.0.0-b"])
            # The copy in b/ gets a new release; its worker takes over there.
            page_b = self.visit(server, "b/index.html")
            shutil.copytree(self.next_release, b, dirs_exist_ok=True)
            self.visit(server, "b/index.html", page_b)
            self.assertEqual(page_b.evaluate("installed"), "installed")
            page_b.close()
            self.settle(server, "/b/")
            caches = tests.evaluate(self.CACHES)
            self.assertIn(kept_a, caches)
            [kept_b] = [name for name in caches if "/b/ " in name]
            self.assertIn(" 9.9.9-", kept_b)
            self.assertEqual(len(caches), 2, caches)
            tests.close()
        # Both copies play with the server gone.
        for folder in ("a/", "b/"):
            with self.subTest(offline=folder):
                page = self.browser.new_page()
                self.assertTrue(self.plays_offline(page, server.url(folder)), folder)
                page.close()

    def test_a_new_release_on_the_next_opening(self):
        site = self.site("next-opening")
        with browser.WebServer({"/next-opening/": site, "/tests/": TEST_PAGES}) as server:
            old = self.visit(server, "next-opening/index.html")
            [first] = old.evaluate(self.CACHES)
            self.assertIn("/next-opening/ ", first)
            shutil.copytree(self.next_release, site, dirs_exist_ok=True)
            # The next start finds the release and installs it; the open
            # page keeps the release that it started with.
            self.visit(server, "next-opening/index.html", old)
            self.assertEqual(old.evaluate("installed"), "installed")
            self.assertEqual(old.evaluate(self.MARK), "")
            old.close()
            # Opened again, it is the new release, and the old cache is gone.
            self.settle(server, "/next-opening/")
            page = self.visit(server, "next-opening/index.html")
            self.assertEqual(page.evaluate(self.MARK), "next")
            [second] = page.evaluate(self.CACHES)
            self.assertNotEqual(first, second)
            self.assertIn(" 9.9.9-", second)
            page.close()

    def test_a_new_release_when_the_user_starts_again(self):
        site = self.site("start-again")
        with browser.WebServer({"/start-again/": site}) as server:
            page = self.visit(server, "start-again/index.html")
            shutil.copytree(self.next_release, site, dirs_exist_ok=True)
            self.visit(server, "start-again/index.html", page)
            self.assertEqual(page.evaluate("installed"), "installed")
            for key in ("{No}", "{Abort}", "Enter"):
                page.key(self.letters(key))
                pagedialog.next_box(page)
            self.assertEqual(page.evaluate(self.MARK), "")
            # The end of the conversation: "Start again" starts the new release.
            page.key("Enter")
            self.browser.wait_event("Page.domContentEventFired", page.session)
            self.check_entry(pagedialog.next_box(page), "B01", "the new release")
            self.assertEqual(page.evaluate(self.MARK), "next")
            page.close()

    # Each a file that an upload has not replaced yet: the rest is the new release.
    STALE = ["page.js", "boltomozg.wasm"]

    def test_a_release_is_installed_only_whole(self):
        for stale in self.STALE:
            with self.subTest(stale=stale):
                name = "upload-" + stale.replace(".", "-")
                site, path = self.site(name), name + "/index.html"
                with browser.WebServer({f"/{name}/": site, "/tests/": TEST_PAGES}) as server:
                    page = self.visit(server, path)
                    [first] = page.evaluate(self.CACHES)
                    for file in os.listdir(self.next_release):
                        if file != stale:
                            shutil.copy(os.path.join(self.next_release, file), site)
                    self.visit(server, path, page)
                    self.assertEqual(page.evaluate("installed"), "failed", stale)
                    self.assertEqual(page.evaluate(self.CACHES), [first])
                    # The upload done, the next start installs the release.
                    shutil.copy(os.path.join(self.next_release, stale), site)
                    self.visit(server, path, page)
                    self.assertEqual(page.evaluate("installed"), "installed", stale)
                    page.close()
                    self.settle(server, f"/{name}/")
                    page = self.visit(server, path)
                    self.assertEqual(page.evaluate(self.MARK), "next", stale)
                    page.close()

    def test_a_page_at_the_root_steps_aside_for_another_site(self):
        root = self.site("root")
        with browser.WebServer({"/": root}) as server:
            page = self.visit(server)
            # Another site at the same address, with no worker of the page's.
            shutil.rmtree(root)
            os.mkdir(root)
            with open(os.path.join(root, "index.html"), "w", encoding="utf-8") as f:
                f.write("<!DOCTYPE html><title>Another site</title><p>Hello")
            # The worker answers once more, finds its script gone, and goes;
            # the page is loaded again from the server.
            page.navigate(server.url())
            self.browser.wait_event("Page.domContentEventFired", page.session)
            self.assertEqual(page.evaluate("document.title"), "Another site")
            self.assertEqual(page.evaluate(
                "navigator.serviceWorker.getRegistrations().then((r) => r.length)"), 0)
            self.assertEqual(page.evaluate(self.CACHES), [])
            page.close()

    # What the worker's own address comes to answer, and whether the worker
    # steps aside for it: for its script gone there, not for a redirect to a
    # page elsewhere that is missing (on the same host, where a redirect
    # followed would find that page's 404).
    ANSWERS = (("gone-404", (404, {}), True),
               ("gone-410", (410, {}), True),
               ("found-302", (302, {"Location": "/elsewhere/worker.js"}), False),
               ("moved-301", (301, {"Location": "/elsewhere/"}), False))
    # Whether the folder `scope` has a worker registered, and its caches' names.
    KEPT = """(scope) => navigator.serviceWorker.getRegistration(scope).then((r) =>
        caches.keys().then((names) => [Boolean(r), names.filter((n) => n.includes(scope))]))"""

    def checked_in_the_worker(self, script):
        """The running worker of the script at `script` asked in its own
        context whether its script is gone, as a page asks it when the check
        for a new release fails (worker.js, stepAsideIfGone), and its answer
        awaited there."""
        [target] = [t["targetId"] for t in self.browser.send("Target.getTargets")["targetInfos"]
                    if t["type"] == "service_worker" and t["url"] == script]
        session = self.browser.send("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        try:
            result = self.browser.send("Runtime.evaluate", {
                "expression": "stepAsideIfGone().then(() => true)", "awaitPromise": True,
                "returnByValue": True}, session=session)
        finally:
            self.browser.send("Target.detachFromTarget", {"sessionId": session})
        self.assertNotIn("exceptionDetails", result, script)

    def test_only_its_own_address_gone_makes_the_worker_step_aside(self):
        answers = {}
        roots = {f"/{name}/": self.site(name) for name, _, _ in self.ANSWERS}
        with browser.WebServer(dict(roots, **{"/tests/": TEST_PAGES}), answers=answers) as server:
            tests = self.browser.new_page()
            tests.navigate(server.url("tests/dialog.html"))
            for name, answer, gone in self.ANSWERS:
                with self.subTest(answer=name):
                    scope = server.url(name + "/")
                    # The page closed once its worker is active, so that no
                    # page of the folder registers the worker again.
                    self.visit(server, name + "/index.html").close()
                    [cache] = tests.call(self.KEPT, scope)[1]
                    answers[f"/{name}/worker.js"] = answer
                    self.checked_in_the_worker(scope + "worker.js")
                    self.assertEqual(tests.call(self.KEPT, scope),
                                     [False, []] if gone else [True, [cache]], name)
            tests.close()


class LoadFailures(PageTest):
    """Every way of not getting the program ends in a message, not
    "Loading…" for ever: from a server, that the files are incomplete, and
    the button to try again; opened from disk, how to serve the folder, and
    nothing to press."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-load-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        cls.broken = {}
        for missing in ("boltomozg.wasm", "boltomozg.js"):
            copy = cls.broken[missing] = os.path.join(cls.work, "without-" + missing)
            shutil.copytree(cls.folder, copy)
            os.remove(os.path.join(copy, missing))
        return browser.WebServer({"/": cls.folder, "/tests/": TEST_PAGES})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    def test_the_message_for_each_failure(self):
        roots = {"/dropped/": self.folder, "/no-wasm/": self.broken["boltomozg.wasm"],
                 "/no-js/": self.broken["boltomozg.js"]}
        unloaded = unloaded_said(self.words)
        with browser.WebServer(roots, drop={"/dropped/boltomozg.wasm"}) as server:
            for case, url, said in (
                    ("opened from disk", "file://" + os.path.join(self.folder, "index.html"),
                     from_disk_said(self.words)),
                    ("a dropped request", server.url("dropped/index.html"), unloaded),
                    ("no .wasm on the server", server.url("no-wasm/index.html"), unloaded),
                    ("no boltomozg.js on the server", server.url("no-js/index.html"), unloaded)):
                with self.subTest(case=case):
                    self.assertEqual(said_on(self.page, url, self.words), said, case)

    def test_a_sandboxed_frame(self):
        # The frame has no origin of its own, and its own process: a target
        # of its own, attached as it comes.
        self.page.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": False,
                                                "flatten": True})
        self.page.navigate(self.server.url("tests/sandboxed.html"))
        self.page.browser.wait_event("Page.loadEventFired", self.page.session)
        frame = self.page.browser.wait_event("Target.attachedToTarget", self.page.session)
        self.assertEqual(frame["targetInfo"]["type"], "iframe")
        said = self.browser.send("Runtime.evaluate", {
            "expression": f"({SAID})({json.dumps(self.words.text('loading'))})",
            "awaitPromise": True, "returnByValue": True}, session=frame["sessionId"])
        self.assertEqual(said["result"].get("value"), unloaded_said(self.words))


class Hosted(PageTest):
    """The page as `make run-web` hosts it (tools/serve-page): its files
    alone, installed into a folder of their own and served from there by
    Python's http.server, nothing of the build folder beside them; it holds
    a whole conversation. A host that sends the page's own policy as a
    header keeps it whole; one that sends a stricter policy has it say that
    the program could not be loaded."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-site-")
        cls.folder = os.path.join(cls.work, "page")
        try:
            return ServedPage(OPTIONS.site, cls.folder)
        except BaseException:
            shutil.rmtree(cls.work)
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    def test_installed_page_holds_the_longest_conversation(self):
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(PAGE_FILES))
        for name, status in (("index.html", 200), ("worker.js", 200), ("CMakeCache.txt", 404),
                             ("cmake_install.cmake", 404), ("dialog.js", 404)):
            with self.subTest(file=name):
                direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                try:
                    with direct.open(self.server.url(name)) as response:
                        got = response.status
                except urllib.error.HTTPError as error:
                    got = error.code
                self.assertEqual(got, status, name)
        self.open()
        for step, (name, button) in enumerate(ct.longest(self.table), 1):
            self.check_entry(pagedialog.next_box(self.page), name, f"box {step}")
            if step == 1:
                # The page's security policy holds: a script written into it does not run.
                self.assertFalse(self.page.call("""() => {
                    const inline = document.createElement('script');
                    inline.textContent = 'window.ranInline = true';
                    document.head.append(inline);
                    return window.ranInline === true;
                }"""), "an inline script ran")
            self.answer(self.table[name], button)
        self.check_end("the longest conversation")

    # What the page's own style gives a box, which the browser's alone does not.
    STYLED = """(() => {
        const box = document.querySelector('dialog[open]');
        return [getComputedStyle(box).borderTopLeftRadius,
                getComputedStyle(box.querySelector('.titlebar')).display];
    })()"""

    def test_a_host_that_sends_the_page_s_policy(self):
        # A host may send the page's policy as a header: the page still has
        # its style, which the policy names, and its program.
        self.open()
        self.check_entry(pagedialog.next_box(self.page), "B01", "first box")
        self.assertEqual(self.page.evaluate(self.STYLED), ["8px", "flex"])
        policy = self.page.evaluate(
            "document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        with browser.WebServer({"/": self.folder},
                               headers={"Content-Security-Policy": policy}) as server:
            self.page.navigate(server.url("index.html"))
            self.check_entry(pagedialog.next_box(self.page), "B01", "under the header")
            self.assertEqual(self.page.evaluate(self.STYLED), ["8px", "flex"])

    # Policies stricter than the page's: its own files only, and the
    # program's compiling allowed too; neither allows the script that the
    # page holds, which starts the program's download (download.js).
    STRICTER = ("default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'")

    def test_a_host_with_a_stricter_policy_says_the_program_is_not_loaded(self):
        for policy in self.STRICTER:
            with self.subTest(policy=policy), browser.WebServer(
                    {"/": self.folder}, headers={"Content-Security-Policy": policy}) as server:
                self.assertEqual(said_on(self.page, server.url("index.html"), self.words),
                                 unloaded_said(self.words), policy)


class ServedPage:
    """tools/serve-page: the page of the build folder BUILD installed into
    FOLDER and served on 127.0.0.1 and a port of the server's choosing;
    listening once constructed (the server says so when it is)."""

    def __init__(self, build, folder):
        self.process = subprocess.Popen(
            [os.path.join(TEST_PAGES, "..", "..", "tools", "serve-page"), build, folder, "0"],
            env=dict(os.environ, CMAKE=OPTIONS.cmake),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()),
                         daemon=True).start()
        try:
            line = lines.get(timeout=browser.DEADLINE).decode()
            self.port = int(re.search(r" port (\d+) ", line).group(1))
        except (queue.Empty, AttributeError):
            self.close()
            raise RuntimeError("tools/serve-page did not say that it listens") from None

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


if __name__ == "__main__":
    main(__doc__)
