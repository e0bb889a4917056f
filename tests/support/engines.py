"""The page's tests in the other two browser engines of Debian, each behind
the same small interface as browser.Chromium: Firefox ESR, headless, driven
over WebDriver BiDi, and WebKitGTK's MiniBrowser on a virtual X display,
driven over WebDriver by WebKitWebDriver. Keys and clicks are the
protocol's input actions, real events to the page.

    with engines.launch("firefox", language="ru-RU") as b:
        page = b.new_page()
        page.navigate(url)
        page.evaluate("document.title")
        page.key("Enter")

launch("chromium", ...) gives browser.Chromium. Values come back as JSON."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import websocket

import browser
import processes
import xdisplay

ENGINES = ("chromium", "firefox", "webkit")
DEADLINE = browser.DEADLINE
# A browser's start, which on two busy cores takes a new Firefox profile
# tens of seconds: meant only for hangs too.
START_DEADLINE = 180
FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# WebDriver's key values for the named keys and the modifiers.
NAMED_KEYS = {"Enter": "\ue007", "Space": " ", "Tab": "\ue004", "Escape": "\ue00c"}
MODIFIER_KEYS = ((browser.ALT, "\ue00a"), (browser.SHIFT, "\ue008"))


class EngineError(Exception):
    pass


def launch(engine, language="en-US"):
    if engine == "chromium":
        return browser.Chromium(language=language)
    if engine == "firefox":
        return Firefox(language)
    if engine == "webkit":
        return WebKit(language)
    raise ValueError(f"no engine {engine!r}: {', '.join(ENGINES)}")


def key_actions(name, modifiers, repeats):
    """WebDriver key actions: the modifiers down, the key down (and again,
    held: the browser marks those as repeats), everything up."""
    value = NAMED_KEYS.get(name, name)
    held = [key for bit, key in MODIFIER_KEYS if modifiers & bit]
    actions = [{"type": "keyDown", "value": key} for key in held]
    actions += [{"type": "keyDown", "value": value}] * (1 + repeats)
    actions += [{"type": "keyUp", "value": key} for key in [value] + held[::-1]]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def pointer_actions(x, y, kind):
    return [{"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
             "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                          "origin": "viewport"},
                         {"type": "pointerDown", "button": 0},
                         {"type": "pointerUp", "button": 0}]}]


# The page's centre of the element that a selector (and a text) finds.
CENTRE = """(selector, text) => {
    const found = [...document.querySelectorAll(selector)]
        .find((e) => text === null || e.textContent === text);
    if (!found) return null;
    const r = found.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
}"""


class WebDriverPage:
    """What the tests do on a page, on top of the protocol's operations:
    _navigate, _reload, _evaluate (an expression's value as JSON text), _run
    and _actions."""

    # Whether a letter outside ASCII comes through with Alt or Shift held.
    types_modified_letters = True

    def navigate(self, url):
        """Goes to `url`; where only the fragment changes, the same document
        is read again, as it would be from another address."""
        here = self.evaluate("location.href")
        self._navigate(url)
        if here.split("#")[0] == url.split("#")[0]:
            self._reload()

    def evaluate(self, expression, timeout=DEADLINE):
        return json.loads(self._evaluate(expression, timeout))

    def call(self, function, *args):
        return self.evaluate(f"({function})({', '.join(json.dumps(a) for a in args)})")

    def run(self, source):
        self._run(source)

    def key(self, name, modifiers=0, repeats=0):
        self._actions(key_actions(name, modifiers, repeats))

    def click(self, selector, text=None):
        self._actions(pointer_actions(*self._centre(selector, text), "mouse"))

    def tap(self, selector, text=None):
        self._actions(pointer_actions(*self._centre(selector, text), "touch"))

    def _centre(self, selector, text):
        centre = self.call(CENTRE, selector, text)
        if centre is None:
            raise EngineError(f"nothing on the page matches {selector} {text!r}")
        return centre


class Firefox(browser.Browser):
    """Firefox ESR, headless, with a fresh profile that prefers `language`."""

    def __init__(self, language="en-US"):
        self.language = language
        self.profile = tempfile.mkdtemp(prefix="boltomozg-firefox-")
        prefs = {"intl.accept_languages": language, "intl.locale.requested": language,
                 "browser.shell.checkDefaultBrowser": False,
                 "datareporting.policy.dataSubmissionEnabled": False,
                 "network.captive-portal-service.enabled": False,
                 "network.connectivity-service.enabled": False,
                 "services.settings.server": "http://127.0.0.1:9/none",
                 "browser.safebrowsing.update.enabled": False}
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as f:
            f.writelines(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n"
                         for k, v in prefs.items())
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
        self.socket = None
        try:
            address = self._address()
            self.socket = websocket.create_connection(address + "/session", timeout=DEADLINE,
                                                      suppress_origin=True)
            self.next_id = 0
            self.send("session.new", {"capabilities": {}}, timeout=START_DEADLINE)
        except BaseException:
            self.close()
            raise

    def _address(self):
        return browser.listening(self.process, r"WebDriver BiDi listening on (ws://\S+)",
                                 "Firefox", START_DEADLINE)

    def send(self, method, params, timeout=DEADLINE):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        message = browser.receive(self.socket, lambda m: m.get("id") == self.next_id, method,
                                  timeout)
        if message.get("type") == "error":
            raise EngineError(f"{method}: {message.get('error')}: {message.get('message')}")
        return message["result"]

    def new_page(self):
        context = self.send("browsingContext.create", {"type": "tab"})["context"]
        return FirefoxPage(self, context)

    def close(self):
        if self.socket is not None:
            self.socket.close()
        self.end()


class FirefoxPage(WebDriverPage):
    def __init__(self, browser_, context):
        self.browser, self.context = browser_, context

    def _navigate(self, url):
        self.browser.send("browsingContext.navigate",
                          {"context": self.context, "url": url, "wait": "interactive"})

    def _reload(self):
        self.browser.send("browsingContext.reload",
                          {"context": self.context, "wait": "interactive"})

    def _evaluate(self, expression, timeout):
        result = self.browser.send("script.evaluate", {
            "expression": f"(async () => JSON.stringify((await ({expression})) ?? null))()",
            "target": {"context": self.context}, "awaitPromise": True,
            "resultOwnership": "none"}, timeout=timeout + 5)
        if result["type"] == "exception":
            details = result["exceptionDetails"]
            raise EngineError(f"{details.get('text')}: {expression[:200]}")
        return result["result"]["value"]

    def _run(self, source):
        result = self.browser.send("script.evaluate", {
            "expression": source, "target": {"context": self.context}, "awaitPromise": False,
            "resultOwnership": "none"})
        if result["type"] == "exception":
            raise EngineError(result["exceptionDetails"].get("text"))

    def _actions(self, actions):
        self.browser.send("input.performActions", {"context": self.context, "actions": actions})

    def close(self):
        self.browser.send("browsingContext.close", {"context": self.context})


def free_port():
    """A port that nothing listens on now, for a driver that must be told one;
    another program may take it before the driver does (see listens)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listens(process, port):
    """Whether `process` itself listens on the TCP `port`: its sockets among
    the kernel's listening ones on that port, so that a driver that lost
    the port to another program is never mistaken for the one answering."""
    listening = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = [line.split() for line in f.readlines()[1:]]
        except FileNotFoundError:
            continue
        listening |= {row[9] for row in rows
                      if int(row[1].rsplit(":", 1)[1], 16) == port and row[3] == "0A"}
    try:
        fds = os.listdir(f"/proc/{process.pid}/fd")
    except FileNotFoundError:
        return False
    for fd in fds:
        try:
            link = os.readlink(f"/proc/{process.pid}/fd/{fd}")
        except OSError:
            continue
        if link.startswith("socket:[") and link[8:-1] in listening:
            return True
    return False


class WebKit(browser.Browser):
    """WebKitGTK's MiniBrowser driven by WebKitWebDriver, on a virtual X
    display of its own (xdisplay's, kept as it is while the browser's
    windows come and go). The browser's language is
    the locale's: `language` needs its UTF-8 locale (locales-all)."""

    def __init__(self, language="en-US"):
        self.language = language
        self.home = tempfile.mkdtemp(prefix="boltomozg-webkit-")
        self.xdisplay = self.driver = None
        self.session = None
        try:
            self.xdisplay = xdisplay.XDisplay("1280x1024x24", reset=False).__enter__()
            self.display = self.xdisplay.name
            tag = language.replace("-", "_")
            env = dict(os.environ, DISPLAY=self.display, HOME=self.home,
                       XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                       XDG_DATA_HOME=os.path.join(self.home, "data"),
                       XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                       LANGUAGE=f"{tag}:{language.split('-')[0]}", LC_ALL=f"{tag}.UTF-8",
                       WEBKIT_DISABLE_COMPOSITING_MODE="1")
            env.pop("WAYLAND_DISPLAY", None)
            self._start_driver(env)
            self.session = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}},
                timeout=START_DEADLINE)["sessionId"]
            self._request("POST", f"/session/{self.session}/timeouts",
                          {"script": DEADLINE * 1000, "pageLoad": DEADLINE * 1000})
        except BaseException:
            self.close()
            raise

    def _start_driver(self, env):
        """WebKitWebDriver on a free port, once it listens there itself. It
        takes no port 0, so it is told one that was free a moment before;
        where another program took it first, the driver ends, and it starts
        again on another, as an X server does on a display number in use."""
        deadline = time.monotonic() + START_DEADLINE
        while True:
            port = free_port()
            self.driver = subprocess.Popen(
                [WEBKIT_DRIVER, f"--port={port}"], stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            # The driver gives no sign that it listens: its sockets say.
            while not listens(self.driver, port) and self.driver.poll() is None:
                if time.monotonic() > deadline:
                    raise EngineError("WebKitWebDriver did not listen")
                time.sleep(0.02)  # polling the kernel's table of listening sockets
            if self.driver.poll() is None:
                self.url = f"http://127.0.0.1:{port}"
                return
            self.driver.wait()  # the port was taken: another one
            if time.monotonic() > deadline:
                raise EngineError("WebKitWebDriver did not start")

    def _request(self, method, path, body=None, timeout=DEADLINE):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as error:
            raise EngineError(f"{method} {path}: {error.read()[:500]!r}") from None

    def command(self, method, path, body=None, timeout=DEADLINE):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    def new_page(self):
        # MiniBrowser's window is the one page.
        return WebKitPage(self)

    def close(self):
        if self.session is not None:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=5)
            except (EngineError, OSError):
                pass
        if self.driver is not None:
            processes.reap(self.driver)
        if self.xdisplay is not None:
            self.xdisplay.__exit__(None, None, None)
        shutil.rmtree(self.home, ignore_errors=True)


class WebKitPage(WebDriverPage):
    # WebKitWebDriver finds such a letter on no key of the display's keymap.
    types_modified_letters = False
    SCRIPT = """const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (%s))
            .then((v) => done(JSON.stringify(v ?? null)),
                  (e) => done(JSON.stringify({ engineFault: String(e) })));"""

    def __init__(self, browser_):
        self.browser = browser_

    def _navigate(self, url):
        self.browser.command("POST", "/url", {"url": url})

    def _reload(self):
        self.browser.command("POST", "/refresh", {})

    def _evaluate(self, expression, timeout):
        text = self.browser.command("POST", "/execute/async", {
            "script": self.SCRIPT.replace("%s", expression), "args": []}, timeout=timeout + 5)
        value = json.loads(text)
        if isinstance(value, dict) and "engineFault" in value:
            raise EngineError(f"{value['engineFault']}: {expression[:200]}")
        return text

    def _run(self, source):
        self.browser.command("POST", "/execute/sync", {"script": source, "args": []})

    def _actions(self, actions):
        self.browser.command("POST", "/actions", {"actions": actions})
        self.browser.command("DELETE", "/actions")

    def close(self):
        pass
