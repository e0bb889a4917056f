"""Debian's Chromium, headless, driven through the DevTools Protocol, and a
static web server on 127.0.0.1: what the page's tests and its benchmark use.

    with WebServer({"/": folder}) as server, Chromium(language="ru") as browser:
        page = browser.new_page()
        page.navigate(server.url("index.html?/help"))
        page.evaluate("document.title")
        page.key("Enter")

Keys and clicks are real input events (Input.dispatchKeyEvent and
Input.dispatchMouseEvent), as a user's would be."""

import base64
import functools
import http.server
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

import websocket

CHROMIUM = "/usr/lib/chromium/chromium"
# Long enough for a loaded two-core machine; meant only for hangs.
DEADLINE = 30

# Key name: (key, code, Windows key code, text typed).
KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
    "Tab": ("Tab", "Tab", 9, ""),
    "Escape": ("Escape", "Escape", 27, ""),
}
# The Russian layout's letters, on the keys of the Latin ones.
CYRILLIC_KEYS = dict(zip("йцукенгшщзхъфывапролджэячсмитьбю", "qwertyuiop[]asdfghjkl;'zxcvbnm,."))
PUNCTUATION_CODES = {"[": "BracketLeft", "]": "BracketRight", ";": "Semicolon",
                     "'": "Quote", ",": "Comma", ".": "Period"}
ALT, SHIFT = 1, 8


def key_event(name):
    """(key, code, Windows key code, text) of a named key or of a letter,
    Latin or Cyrillic, on the key where a US or Russian layout has it."""
    if name in KEYS:
        return KEYS[name]
    lower = name.lower()[0]  # one letter: the Turkish İ's lower case is i and a dot
    latin = CYRILLIC_KEYS.get(lower, lower)
    if latin.isalpha():
        code, windows = "Key" + latin.upper(), ord(latin.upper())
    else:
        code, windows = PUNCTUATION_CODES[latin], 0
    return name, code, windows, name


class DevToolsError(Exception):
    pass


def listening(process, pattern, name, deadline=DEADLINE):
    """The first group of `pattern` in the first line of the browser's
    standard error that it matches: the address it says it listens on. The
    rest of its output is read and dropped."""
    lines = queue.Queue()

    def read():
        for line in process.stderr:
            lines.put(line.decode(errors="replace"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    end = time.monotonic() + deadline
    seen = []
    while True:
        try:
            line = lines.get(timeout=max(0.0, end - time.monotonic()))
        except queue.Empty:
            raise DevToolsError(f"{name} did not listen: " + "".join(seen)) from None
        if line is None:
            raise DevToolsError(f"{name} ended: " + "".join(seen))
        seen.append(line)
        found = re.search(pattern, line)
        if found:
            return found.group(1)


class WebServer:
    """A static server on 127.0.0.1 and a free port: each URL prefix of
    `roots` served from its folder, every answer with the `headers` given;
    a request for a path in `drop` is read and its connection closed with
    no answer; a path in `answers` gets its (status, headers) and no body
    instead of a file, looked up at each request, so that a test may change
    what a path answers. Listening once constructed."""

    def __init__(self, roots, drop=(), headers=None, answers=None):
        roots = sorted(roots.items(), key=lambda item: -len(item[0]))

        class Handler(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                super().end_headers()

            def send_head(self):
                if self.path in drop:
                    self.close_connection = True
                    return None
                if answers and self.path in answers:
                    status, extra = answers[self.path]
                    self.send_response(status)
                    for name, value in extra.items():
                        self.send_header(name, value)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return None
                return super().send_head()

            def translate_path(self, path):
                for prefix, folder in roots:
                    if path.startswith(prefix):
                        self.directory = folder
                        return super().translate_path("/" + path[len(prefix):])
                return os.devnull + "/none"

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A browser that leaves a download half read is no fault here.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        self.server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=os.devnull))
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def receive(socket, wanted, what, timeout, events=None):
    """The first JSON message on a websocket that `wanted` takes; the events
    (messages with a method) before it go into `events`, others are dropped."""
    deadline = time.monotonic() + timeout
    while True:
        socket.settimeout(max(0.001, deadline - time.monotonic()))
        try:
            message = json.loads(socket.recv())
        except websocket.WebSocketTimeoutException:
            raise DevToolsError(f"no {what} in {timeout} s") from None
        if wanted(message):
            return message
        if events is not None and "method" in message:
            events.append(message)


class Browser:
    """A browser process of its own (self.process, its standard error piped)
    and its profile folder (self.profile), for the time of a `with` block."""

    def end(self):
        """Ends the process and removes the folder."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Chromium(Browser):
    """A headless Chromium of its own: a fresh profile, no network of its own
    doing, and the browser's preferred language `language`; `preferences`,
    the profile's own settings as its Preferences file holds them, where
    given (a user's choices: {"profile": {"default_content_setting_values":
    {"cookies": 2}}} blocks every site's data)."""

    def __init__(self, language="en-US", width=800, height=600, preferences=None):
        self.profile = tempfile.mkdtemp(prefix="boltomozg-chromium-")
        if preferences:
            os.mkdir(os.path.join(self.profile, "Default"))
            with open(os.path.join(self.profile, "Default", "Preferences"), "w") as f:
                json.dump(preferences, f)
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage", "--no-default-browser-check",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--lang=" + language, "--accept-lang=" + language,
                f"--window-size={width},{height}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.language = language
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.socket = None
        try:
            self.socket = websocket.create_connection(self._endpoint(), timeout=DEADLINE,
                                                      suppress_origin=True)
        except BaseException:
            self.close()
            raise
        self.next_id = 0
        self.events = []

    def _endpoint(self):
        """The browser's DevTools address, from the line it writes once it
        listens."""
        return listening(self.process, r"^DevTools listening on (\S+)", "Chromium")

    def send(self, method, params=None, session=None, timeout=DEADLINE):
        """Sends a command and gives its result; events that arrive before
        it are kept in self.events."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        reply = self._receive(lambda m: m.get("id") == self.next_id, method, timeout)
        if "error" in reply:
            raise DevToolsError(f"{method}: {reply['error']}")
        return reply["result"]

    def wait_event(self, method, session=None, timeout=DEADLINE):
        """The first event `method` of the session kept or still to come,
        taken out of self.events."""
        def wanted(message):
            return message.get("method") == method and message.get("sessionId") == session

        for i, event in enumerate(self.events):
            if wanted(event):
                del self.events[i]
                return event["params"]
        return self._receive(wanted, method, timeout)["params"]

    def _receive(self, wanted, what, timeout):
        return receive(self.socket, wanted, what, timeout, self.events)

    def new_page(self, width=None, height=None):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})
        page = Page(self, target, session["sessionId"])
        if width:
            page.send("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": 1,
                       "mobile": width < 600})
        return page

    def close(self):
        if self.socket is not None:
            try:
                self.send("Browser.close", timeout=5)
            except (DevToolsError, OSError, websocket.WebSocketException):
                pass
            self.socket.close()
        self.end()


class Page:
    """One tab of the browser."""

    types_modified_letters = True

    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None, timeout=DEADLINE):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        """Goes to `url` and waits until its document has been read and its
        deferred scripts have run (DOMContentLoaded)."""
        self.browser.events.clear()
        frame = self.send("Page.navigate", {"url": url})
        if frame.get("errorText"):
            raise DevToolsError(f"{url}: {frame['errorText']}")
        if "loaderId" not in frame:
            # Only the fragment changed: the same document is read again.
            self.send("Page.reload")
        self.browser.wait_event("Page.domContentEventFired", self.session)

    def evaluate(self, expression, timeout=DEADLINE):
        """The value of a JavaScript expression in the page; a promise is
        awaited."""
        result = self.send("Runtime.evaluate", {
            "expression": expression, "awaitPromise": True, "returnByValue": True,
            "timeout": timeout * 1000}, timeout=timeout + 5)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            fault = details.get("exception", {}).get("description", details.get("text"))
            raise DevToolsError(f"{fault}: {expression[:200]}")
        return result["result"].get("value")

    def run(self, source):
        """Runs a script (statements) in the page."""
        self.evaluate(source + "\n;true")

    def call(self, function, *args):
        """The value of a JavaScript function called with `args` (as JSON)."""
        return self.evaluate(f"({function})({', '.join(json.dumps(a) for a in args)})")

    def key(self, name, modifiers=0, repeats=0):
        """Presses and releases a key: a named one (Enter, Space, Tab, Escape)
        or a letter; `modifiers` as the protocol counts them (ALT, SHIFT).
        A key held down comes `repeats` more times before it is released."""
        key, code, windows, text = key_event(name)
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": windows,
                "nativeVirtualKeyCode": windows, "modifiers": modifiers}
        if text and not modifiers & ALT:
            down["text"] = down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        for _ in range(repeats):
            self.send("Input.dispatchKeyEvent", dict(down, autoRepeat=True))
        self.send("Input.dispatchKeyEvent", dict(down, type="keyUp", text="",
                                                 unmodifiedText=""))

    def click(self, selector, text=None):
        """A left click in the middle of the element that `selector` finds
        (of those, the one whose text is `text`)."""
        x, y = self._centre(selector, text)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                "clickCount": 1})

    def tap(self, selector, text=None):
        """A touch in the middle of the element, as click() finds it."""
        x, y = self._centre(selector, text)
        self.send("Input.dispatchTouchEvent",
                  {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def _centre(self, selector, text):
        box = self.call("""(selector, text) => {
            const found = [...document.querySelectorAll(selector)]
                .find((e) => text === null || e.textContent === text);
            if (!found) return null;
            const r = found.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        }""", selector, text)
        if box is None:
            raise DevToolsError(f"nothing on the page matches {selector} {text!r}")
        return box

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
