"""The two browsers that the page tests play pages in, each behind the same few calls (open a
page, evaluate an expression, click an element, give a file input its file, close): headless
Chromium over its DevTools protocol on a pipe, and Firefox ESR over Marionette, its remote
protocol on a local socket, through the small clients below."""
import fcntl
import json
import os
import shutil
import socket
import subprocess
import threading
import time

WAIT_SECONDS = 60


class Browser:
    def wait_for(self, expression, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError("waited %d s for %s" % (WAIT_SECONDS, what))
            time.sleep(0.05)


class Chromium(Browser):
    """Chromium with its DevTools protocol on a pipe (fds 3 and 4 in the child), one page target
    attached in flat mode. Events are kept for the test to look at."""

    def __init__(self, profile):
        to_chrome_read, to_chrome_write = os.pipe()
        from_chrome_read, from_chrome_write = os.pipe()
        # Out of the way of 3 and 4, which the child's ends are put at.
        ends = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_chrome_read, from_chrome_write)]
        for fd in (to_chrome_read, from_chrome_write):
            os.close(fd)

        def place():
            os.dup2(ends[0], 3)
            os.dup2(ends[1], 4)

        args = [shutil.which("chromium"), "--headless", "--remote-debugging-pipe", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--user-data-dir=" + profile, "about:blank"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.browser = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=place, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        for fd in ends:
            os.close(fd)
        self.out = os.fdopen(to_chrome_write, "wb", buffering=0)
        self.into = os.fdopen(from_chrome_read, "rb", buffering=0)
        self.lock = threading.Condition()
        self.replies, self.events, self.next = {}, [], 0
        threading.Thread(target=self.read, daemon=True).start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def read(self):
        pending = b""
        while True:
            piece = self.into.read(65536)
            if not piece:
                self.into.close()
                with self.lock:
                    self.replies[None] = True
                    self.lock.notify_all()
                return
            pending += piece
            *messages, pending = pending.split(b"\0")
            with self.lock:
                for text in messages:
                    message = json.loads(text)
                    if "id" in message:
                        self.replies[message["id"]] = message
                    else:
                        self.events.append(message)
                self.lock.notify_all()

    def call(self, method, session=False, **params):
        with self.lock:
            self.next += 1
            number = self.next
        message = {"id": number, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + WAIT_SECONDS
        with self.lock:
            while number not in self.replies:
                if None in self.replies or not self.lock.wait(deadline - time.monotonic()):
                    raise AssertionError("Chromium did not answer %s" % method)
            reply = self.replies.pop(number)
        if "error" in reply:
            raise AssertionError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def page(self, method, **params):
        return self.call(method, session=True, **params)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise AssertionError("the page's script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def click(self, selector):
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)

    def close(self):
        try:
            self.call("Browser.close")
        except AssertionError:
            pass
        try:
            self.browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.browser.kill()
            self.browser.wait()
        self.out.close()


    # The calls both browsers answer.
    def open(self, url):
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")
        self.page("Page.navigate", url=url)

    def set_file(self, selector, path):
        root = self.page("DOM.getDocument")["root"]["nodeId"]
        node = self.page("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.page("DOM.setFileInputFiles", files=[path], nodeId=node)


class Firefox(Browser):
    """Firefox ESR, headless, in a profile of its own whose Marionette listens on a free local
    port: one session, one window. Marionette's messages are JSON arrays, each after its length
    in decimal and a colon: [0, id, command, parameters] out, [1, id, error, result] back."""

    def __init__(self, profile):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            for name, value in (("marionette.port", port), ("browser.shell.checkDefaultBrowser", False),
                                ("datareporting.policy.dataSubmissionEnabled", False),
                                ("browser.startup.homepage_override.mstone", "ignore"),
                                ("toolkit.telemetry.reportingpolicy.firstRun", False),
                                # Marionette's clicks are not gestures enough for Firefox to let a
                                # page's audio start, as a user's click is.
                                ("media.autoplay.default", 0), ("media.autoplay.block-webaudio", False)):
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.browser = subprocess.Popen([shutil.which("firefox-esr"), "--headless", "--marionette", "--no-remote",
                                         "--profile", profile, "about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=WAIT_SECONDS)
                break
            except OSError:
                if time.monotonic() > deadline or self.browser.poll() is not None:
                    raise AssertionError("Firefox's Marionette did not answer on port %d" % port)
                time.sleep(0.2)
        self.pending = b""
        self.next = 0
        self.receive()  # the greeting
        self.call("WebDriver:NewSession", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})

    def receive(self):
        while b":" not in self.pending:
            self.more()
        length, rest = self.pending.split(b":", 1)
        while len(rest) < int(length):
            self.pending = length + b":" + rest
            self.more()
            length, rest = self.pending.split(b":", 1)
        self.pending = rest[int(length):]
        return json.loads(rest[:int(length)])

    def more(self):
        piece = self.socket.recv(65536)
        if not piece:
            raise AssertionError("Firefox closed its Marionette connection")
        self.pending += piece

    def call(self, command, **params):
        self.next += 1
        text = json.dumps([0, self.next, command, params]).encode()
        self.socket.sendall(str(len(text)).encode() + b":" + text)
        while True:
            reply = self.receive()
            if reply[0] == 1 and reply[1] == self.next:
                break
        if reply[2]:
            raise AssertionError("%s: %s" % (command, reply[2]))
        return reply[3]

    def open(self, url):
        self.call("WebDriver:Navigate", url=url)

    def evaluate(self, expression):
        result = self.call("WebDriver:ExecuteScript", script="return (%s);" % expression.strip().rstrip(";"), args=[])
        return result.get("value") if isinstance(result, dict) else result

    def element(self, selector):
        found = self.call("WebDriver:FindElement", using="css selector", value=selector)
        found = found.get("value", found)
        return next(iter(found.values()))

    def click(self, selector):
        self.call("WebDriver:ElementClick", id=self.element(selector))

    def set_file(self, selector, path):
        self.call("WebDriver:ElementSendKeys", id=self.element(selector), text=path)

    def close(self):
        try:
            self.call("Marionette:Quit")
        except (AssertionError, OSError):
            pass
        try:
            self.browser.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.browser.kill()
            self.browser.wait()
        self.socket.close()


BROWSERS = {"chromium": (Chromium, "chromium"), "firefox": (Firefox, "firefox-esr")}
