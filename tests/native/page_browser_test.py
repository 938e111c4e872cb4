#!/usr/bin/env python3
"""flxtool export --html as a browser plays it: headless Chromium opens the page from its file,
as a double-click would, driven over the DevTools protocol on a pipe. Before the page's own script
runs, the test wraps the Web Audio calls and the canvas's drawImage in the page's context, so that
every clip scheduled (when, how long, looped or not, its samples) and every picture painted (the
canvas read back at once, with the audio clock) is noted. The play and stop buttons are pressed by
mouse events through the browser's input, as a user's click. Then:
- every request the page made is the page itself or one of its own data URLs;
- before the click the canvas shows frame 0 of the store and no audio context exists;
- every picture is the frame the programs show at its time: frame 0 until the first tick, a step
  each tick of the file's pace through the sequence and then its loop part, no step on the tick
  that hands the sound over to the loop clip;
- the clips are those `flxtool sound --device-accepts 44100 --raw` decodes, scheduled as the
  programs play them: the start clip at once, the loop clip looped from the hand-over tick, both cut
  off on stop and the end clip played from then on; and played again, the same once more.
The frames are read from `flxtool frames --png`, decoded here with zlib.

usage: page_browser_test.py FLXTOOL MAKEPAGEFIXTURE
Exits 77, which CTest reports as skipped, only when Chromium is not installed."""
import base64
import fcntl
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

CHROMIUM = shutil.which("chromium")
TOOL, MAKER = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)
SCALE = 3
PERIOD_MS = 102  # the fixtures' wait of 6
RATE = 44100
WAIT_SECONDS = 60
PLAY_SECONDS = 2.2
# A picture painted this close to a tick may show the frame of either side: the page's clock and
# the one read here are read a moment apart, and the audio clock moves in steps of 128 samples.
TICK_EDGE_MS = 6

# True once the pictures have run for the given seconds from the first clip's start (from the click when
# no clip plays, the page then keeping time by the wall clock).
PLAYED_FOR = """(() => {
  const log = window.__flx, started = log.voices.find((v) => v.call === "start");
  const last = log.paints[log.paints.length - 1];
  return last !== undefined && last.at - (started ? started.when : log.clicks[0]) >= %f;
})()"""

# Runs in the page before its script: notes what the page asks of Web Audio and the canvas.
INSTRUMENT = r"""
(() => {
  const log = {contexts: 0, voices: [], connections: [], paints: [], clicks: []};
  window.__flx = log;
  let audio = null;
  const clock = () => (audio ? audio.currentTime : performance.now() / 1000);
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) { super(...args); audio = this; log.contexts += 1; }
  };
  const bytes = (floats) => {
    let text = "";
    for (const v of floats) text += String.fromCharCode(Math.max(0, Math.min(255, Math.round(v * 128 + 128))));
    return btoa(text);
  };
  const proto = AudioBufferSourceNode.prototype;
  const start = proto.start, stop = proto.stop;
  let next = 0;
  const voiceOf = (node) => {
    if (node.__voice === undefined) node.__voice = next++;
    return node.__voice;
  };
  proto.start = function (when = 0, ...rest) {
    log.voices.push({voice: voiceOf(this), call: "start", when: when, at: this.context.currentTime,
                     loop: this.loop, rate: this.buffer.sampleRate, length: this.buffer.length,
                     samples: bytes(this.buffer.getChannelData(0))});
    return start.call(this, when, ...rest);
  };
  proto.stop = function (when = 0, ...rest) {
    log.voices.push({voice: voiceOf(this), call: "stop", when: when, at: this.context.currentTime});
    return stop.call(this, when, ...rest);
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    log.connections.push({voice: this instanceof AudioBufferSourceNode ? voiceOf(this) : null,
                          toDestination: target === this.context.destination});
    return connect.call(this, target, ...rest);
  };
  const draw = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...args) {
    const result = draw.apply(this, args);
    const pixels = this.getImageData(0, 0, this.canvas.width, this.canvas.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 4) text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    log.paints.push({at: clock(), audio: audio !== null, width: this.canvas.width, height: this.canvas.height,
                     rgb: btoa(text)});
    return result;
  };
  document.addEventListener("click", () => log.clicks.push(clock()), true);
})();
"""


def run(*args):
    done = subprocess.run(args, capture_output=True, timeout=WAIT_SECONDS)
    if done.returncode != 0:
        raise AssertionError("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


def png_rgb(path):
    """The pixels of an 8-bit colour-mapped PNG as (width, height, rgb bytes), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks, palette, packed = 8, {}, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            chunks["IHDR"] = body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            packed += body
    width, height, depth, colour = struct.unpack(">IIBB", chunks["IHDR"][:10])
    assert (depth, colour) == (8, 3), "%s is not an 8-bit colour-mapped PNG" % path
    raw = zlib.decompress(packed)
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            left = row[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    rgb = b"".join(palette[3 * i:3 * i + 3] for row in rows for i in row)
    return width, height, rgb


class DevTools:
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

        args = [CHROMIUM, "--headless", "--remote-debugging-pipe", "--disable-gpu", "--no-first-run",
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

    def wait_for(self, expression, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError("waited %d s for %s" % (WAIT_SECONDS, what))
            time.sleep(0.05)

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


# Each kind of fixture: which clips the programs play and when the sound is handed over.
CASES = [
    {"kind": "full", "clips": ("start", "loop", "end")},
    {"kind": "nostart", "clips": ()},  # without a start clip the programs play nothing at all
    {"kind": "noloop", "clips": ("start", "end")},
]


class PageInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_page_")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def make(self, kind):
        """The fixture, its page, its frames as RGB and its clips as the programs decode them for
        a 44100 Hz device."""
        folder = os.path.join(self.dir, kind)
        os.makedirs(folder)
        flx = os.path.join(folder, "dancer.flx")
        run(MAKER, flx, kind)
        page = os.path.join(folder, "dancer.html")
        run(TOOL, "export", flx, "--html", page, "--scale", str(SCALE))
        run(TOOL, "frames", flx, "--png", os.path.join(folder, "png"), "--scale", str(SCALE))
        frames = [png_rgb(os.path.join(folder, "png", "frame%03d.png" % n))[2] for n in range(4)]
        run(TOOL, "sound", flx, "--out", os.path.join(folder, "sound"), "--device-accepts", str(RATE), "--raw")
        clips = {}
        for name in ("start", "loop", "end"):
            path = os.path.join(folder, "sound", name + ".raw")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    clips[name] = f.read()
        return page, frames, clips

    def play(self, page):
        """Opens the page, reads the first picture, presses play, lets it run, presses stop and
        waits for the end clip; gives the page's notes, its requests and its errors."""
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.dir)
        tools = DevTools(profile)
        try:
            for domain in ("Page", "Network", "Runtime", "Log"):
                tools.page(domain + ".enable")
            tools.page("Page.addScriptToEvaluateOnNewDocument", source=INSTRUMENT)
            url = "file://" + page
            tools.page("Page.navigate", url=url)
            tools.wait_for("document.readyState === 'complete' && !document.getElementById('play').disabled",
                           "the play button")
            before = tools.evaluate("JSON.parse(JSON.stringify(window.__flx))")
            tools.click("#play")
            tools.wait_for("!document.getElementById('stop').disabled", "the stop button")
            # Played for PLAY_SECONDS on the page's own clock: an audio device may take a while to
            # start, and the pictures rightly wait for the sound.
            tools.wait_for(PLAYED_FOR % PLAY_SECONDS, "%.1f s of playing" % PLAY_SECONDS)
            tools.click("#stop")
            tools.wait_for("!document.getElementById('play').disabled", "the end of the end clip")
            after = tools.evaluate("JSON.parse(JSON.stringify(window.__flx))")
            # Played again, as a window opened anew: the same clips from the start.
            tools.click("#play")
            tools.wait_for("!document.getElementById('stop').disabled", "the stop button again")
            tools.click("#stop")
            tools.wait_for("!document.getElementById('play').disabled", "the end of the second end clip")
            again = tools.evaluate("JSON.parse(JSON.stringify(window.__flx))")
            with tools.lock:
                events = list(tools.events)
        finally:
            tools.close()
        requests = [e["params"]["request"]["url"] for e in events if e.get("method") == "Network.requestWillBeSent"]
        errors = [e["params"] for e in events if e.get("method") == "Runtime.exceptionThrown" or
                  (e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")]
        return url, before, after, again, requests, errors

    def expected_frame(self, ticks, hand_over):
        """The stored frame the programs' window shows once `ticks` ticks have passed."""
        sequence, loop_start = [3, 1, 2, 0, 2], 2
        steps = ticks - (1 if hand_over and ticks >= hand_over else 0)
        if steps <= 0:
            return 0
        n = steps - 1
        position = n if n < len(sequence) else loop_start + (n - len(sequence)) % (len(sequence) - loop_start)
        return sequence[position]

    def test_page_plays_the_frames_and_clips_as_the_programs_do(self):
        for case in CASES:
            with self.subTest(kind=case["kind"]):
                page, frames, clips = self.make(case["kind"])
                self.assertEqual(set(clips), set(case["clips"]))
                url, before, after, again, requests, errors = self.play(page)
                self.assertEqual(errors, [])
                self.assertTrue(requests, "Chromium noted no request at all")
                self.assertEqual([r for r in requests if r != url and not r.startswith("data:")], [],
                                 "the page fetched something of its own")

                # Before the click: the first picture and no sound.
                self.assertEqual(before["contexts"], 0)
                self.assertEqual(before["voices"], [])
                self.assertTrue(before["paints"])
                first = before["paints"][-1]
                self.assertEqual((first["width"], first["height"]), (8 * SCALE, 6 * SCALE))
                self.assertEqual(base64.b64decode(first["rgb"]), frames[0])

                played = case["clips"]
                # Without a start clip the sound hands over on the first tick.
                hand_over = (len(clips["start"]) * 1000 // (PERIOD_MS * RATE) + 1) if "start" in played else 1
                starts = [v for v in after["voices"] if v["call"] == "start"]
                self.assertEqual(after["contexts"], 1 if played else 0)
                self.assertEqual(len(starts), len(played))
                for voice, name in zip(starts, played):
                    self.assertEqual(base64.b64decode(voice["samples"]), clips[name], name)
                    self.assertEqual((voice["rate"], voice["length"]), (RATE, len(clips[name])), name)
                    self.assertEqual(voice["loop"], name == "loop", name)
                self.assertEqual(sorted(c["voice"] for c in after["connections"] if c["toDestination"]),
                                 [v["voice"] for v in starts])

                paints = [p for p in after["paints"][len(before["paints"]):]]
                if played:
                    t0 = starts[0]["when"]
                    self.assertTrue(all(p["audio"] for p in paints), "pictures off the audio clock")
                else:
                    # No clock of the page's to read: the start lies between the click and the first
                    # picture after it.
                    t0 = after["clicks"][0]
                stopped_at = None
                if played:
                    stops = [v for v in after["voices"] if v["call"] == "stop"]
                    stopped_at = stops[0]["when"] if stops else None
                    self.assertEqual(sorted(v["voice"] for v in stops), [v["voice"] for v in starts[:-1]],
                                     "every voice but the end clip's is cut off on stop")
                    self.assertTrue(all(abs(v["when"] - stopped_at) < 1e-6 for v in stops))
                    self.assertEqual(starts[-1]["when"], stopped_at, "the end clip starts as the others stop")
                    self.assertTrue(0 <= starts[0]["when"] - starts[0]["at"] < 0.2, "the start clip starts at once")
                    if "loop" in played:
                        self.assertAlmostEqual(starts[1]["when"], t0 + hand_over * PERIOD_MS / 1000, delta=1e-6)

                # Played again: one audio context still, the same clips in the same order.
                self.assertEqual(again["contexts"], after["contexts"])
                replayed = [v for v in again["voices"][len(after["voices"]):] if v["call"] == "start"]
                self.assertEqual([(v["samples"], v["loop"]) for v in replayed],
                                 [(v["samples"], v["loop"]) for v in starts])
                self.assertTrue(all(v["when"] > (stopped_at or 0) for v in replayed))

                # Pictures: each the frame of its time; the last one after the end clip is frame 0.
                playing = paints[:-1]
                self.assertEqual(base64.b64decode(paints[-1]["rgb"]), frames[0], "after stop: the first picture")
                ticks_seen = set()
                for p in playing:
                    elapsed_ms = (p["at"] - t0) * 1000
                    ticks = max(0, int(elapsed_ms // PERIOD_MS))
                    near = {max(0, int((elapsed_ms + d) // PERIOD_MS)) for d in (-TICK_EDGE_MS, TICK_EDGE_MS)}
                    if not played:
                        # Between click and start lie the page's lead and the time the click took.
                        near |= {max(0, int((elapsed_ms - d) // PERIOD_MS)) for d in range(0, 120, 10)}
                    shown = frames.index(base64.b64decode(p["rgb"]))
                    self.assertIn(shown, {self.expected_frame(t, hand_over) for t in near},
                                  "at %.0f ms after the start" % elapsed_ms)
                    ticks_seen.add(ticks)
                    if stopped_at is not None:
                        self.assertLessEqual(p["at"], stopped_at + 0.001)
                # It moved all along rather than catching up now and then: the page paints when the
                # picture changes, so nearly every change up to the last tick seen has a picture.
                last_tick = max(ticks_seen)
                self.assertGreaterEqual(last_tick, int(PLAY_SECONDS * 1000 / PERIOD_MS) - 2)
                changes = sum(1 for t in range(1, last_tick + 1)
                              if self.expected_frame(t, hand_over) != self.expected_frame(t - 1, hand_over))
                self.assertGreaterEqual(len(playing), 0.8 * changes)

if __name__ == "__main__":
    if CHROMIUM is None:
        print("SKIPPED: the chromium program is not installed (apt-get install chromium)")
        sys.exit(77)
    if TOOL is None:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
