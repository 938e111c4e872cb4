#!/usr/bin/env python3
"""flxtool export --html and the viewer as a browser plays them: headless Chromium (over its
DevTools protocol) or Firefox ESR (over Marionette) opens the page from its file, as a double-click
would. Once the page stands ready, the test wraps the Web Audio calls and the canvas's drawImage in
the page's context, so that every clip scheduled (when, how long, looped or not, its samples) and
every picture painted (the canvas read back at once, with the audio clock) is noted; the play and
stop buttons are clicked through the browser's own input, and the viewer is given its file through
its open control. Then:
- the page's policy names its one script and its one style by their hashes (checked here with
  hashlib), and the page loaded nothing but itself;
- before the click the canvas shows frame 0 of the store, at the page's factor;
- every picture is the frame the programs show at its time: frame 0 until the first tick, a step
  each tick of the file's pace through the sequence and then its loop part, no step on the tick
  that hands the sound over to the loop clip;
- the clips are those `flxtool sound --device-accepts 44100 --raw` decodes, scheduled as the
  programs play them: the start clip at once and whole, the loop clip one looped buffer from the
  hand-over tick (so no gap between its rounds), cut off on stop and the end clip played whole from
  then on; after it, frame 0 again; and played again, the same once more;
- the viewer plays a file it is given as the file's own page does, and shows for each malformed
  file the line `flxtool check` gives for it;
- what it plays, recorded from a null sink, is the start clip whole, the loop's rounds without a gap
  between them from the hand-over tick on, and after stop the end clip whole;
- the demo's page shows the demo's frame 0.
The frames are read from `flxtool frames --png`, decoded here with zlib.

usage: page_browser_test.py chromium|firefox FLXTOOL MAKEPAGEFIXTURE VIEWER.html DEMO.flx
Exits 77, which CTest reports as skipped, only when the browser is not installed."""
import base64
import contextlib
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import types
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import BROWSERS, WAIT_SECONDS  # noqa: E402

BROWSER = sys.argv[1] if len(sys.argv) >= 2 else None
TOOL, MAKER, VIEWER, DEMO = sys.argv[2:6] if len(sys.argv) >= 6 else (None, None, None, None)
SCALE = 3
RATE = 44100
BROWSER_BUFFER_MS = 250
HEARD_PLAYS = 3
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

# The page as it stands: its canvas's pixels, and what it has loaded.
CANVAS = """(() => {
  const canvas = document.getElementById("picture");
  const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let text = "";
  for (let i = 0; i < pixels.length; i += 4) text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
  return {width: canvas.width, height: canvas.height, rgb: btoa(text),
          loaded: performance.getEntriesByType("resource").map((e) => e.name)};
})()"""

INSTRUMENT = r"""
(() => {
  const log = {contexts: 0, voices: [], connections: [], paints: [], clicks: [], errors: []};
  window.addEventListener("error", (e) => log.errors.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => log.errors.push(String(e.reason)));
  document.addEventListener("securitypolicyviolation", (e) => log.errors.push("refused " + e.blockedURI));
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

# A page held back between its Play and its start clip, as a busy machine holds one: the first
# buffer it makes (the start clip's) takes this many milliseconds, well past the page's lead.
HOLD_BACK = """(() => {
  const proto = window.AudioContext.prototype, make = proto.createBuffer;
  let first = true;
  proto.createBuffer = function (...args) {
    if (first) {
      first = false;
      const until = performance.now() + %d;
      while (performance.now() < until) {}
    }
    return make.apply(this, args);
  };
})()"""


@contextlib.contextmanager
def environment(**values):
    """The variables set for what is started inside the block (a browser), and as they were after it."""
    before = {name: os.environ.get(name) for name in values}
    os.environ.update(values)
    try:
        yield
    finally:
        for name, value in before.items():
            if value is None:
                del os.environ[name]
            else:
                os.environ[name] = value


def lacks_a_piece(found):
    """Whether a pass of a clip in the recording misses a piece before its end, as a hole in the
    output leaves it: each is heard from its first chunk on, and all but the last round of the
    loop (cut off by stop) as far as its last chunk but one, which the recording often lacks."""
    for name in ("start", "loop", "end"):
        passes, count = found[name], found[name + " chunks"]
        for n, p in enumerate(passes):
            cut_off = name == "loop" and n == len(passes) - 1
            if p.heard != list(range(len(p.heard))) or (not cut_off and len(p.heard) < count - 1):
                return True
    return False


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


# Each kind of fixture: which clips the programs play and when the sound is handed over. The demo
# plays too, a sequence of 12 at 68 ms from entry 0 with three clips that fade out.
CASES = [
    {"kind": "demo", "clips": ("start", "loop", "end")},
    {"kind": "full", "clips": ("start", "loop", "end")},
    {"kind": "nostart", "clips": ()},  # without a start clip the programs play nothing at all
    {"kind": "noloop", "clips": ("start", "end")},
    {"kind": "noend", "clips": ("start", "loop")},
]

# Malformed files, each one fault in a file of the "full" kind, as (name, what to change).
MALFORMED = [
    ("magic.flx", lambda b: b"FLXDAX" + b[6:]),
    ("short.flx", lambda b: b[:100]),
    ("nosequence.flx", lambda b: b[:26] + b"\0\0" + b[28:]),
    ("loopstart.flx", lambda b: b[:28] + b"\0\x09" + b[30:]),
    ("palette.flx", lambda b: b[:18] + struct.pack(">I", len(b) - 8) + b[22:]),
]


# Files the programs take though their frames show nothing: they play, with no reason given.
SILENT_PICTURES = [
    ("nowidth.flx", lambda b: b[:10] + b"\0\0" + b[12:]),
    ("format7.flx", lambda b: b[:8] + b"\0\7" + b[10:]),
]


class PageInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_page_")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def make(self, kind, folder=None):
        """The fixture (the demo's copy for "demo"), its page, its frames as RGB, its clips as the
        programs decode them for a 44100 Hz device, and its sequence and pace, read here from its
        header."""
        folder = os.path.join(self.dir, folder or kind)
        os.makedirs(folder)
        flx = os.path.join(folder, "dancer.flx")
        if kind == "demo":
            shutil.copyfile(DEMO, flx)
        else:
            run(MAKER, flx, kind)
        page = os.path.join(folder, "dancer.html")
        run(TOOL, "export", flx, "--html", page, "--scale", str(SCALE))
        run(TOOL, "frames", flx, "--png", os.path.join(folder, "png"), "--scale", str(SCALE))
        pictures = [png_rgb(os.path.join(folder, "png", name)) for name in sorted(os.listdir(os.path.join(folder, "png")))]
        run(TOOL, "sound", flx, "--out", os.path.join(folder, "sound"), "--device-accepts", str(RATE), "--raw")
        clips = {}
        for name in ("start", "loop", "end"):
            path = os.path.join(folder, "sound", name + ".raw")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    clips[name] = f.read()
        with open(flx, "rb") as f:
            data = f.read()
        width, height, _, _, offset, length, loop_start, wait = struct.unpack(">HHIIIHHH", data[10:32])
        return types.SimpleNamespace(flx=flx, page=page, frames=[p[2] for p in pictures], clips=clips,
                                     size=(width * SCALE, height * SCALE), sequence=list(data[offset:offset + length]),
                                     loop_start=loop_start, period=max(10, 17 * wait))

    def browser(self):
        kind, _ = BROWSERS[BROWSER]
        return kind(tempfile.mkdtemp(prefix="profile-", dir=self.dir))

    def ready(self, tools, url, given=None, hold_back=0):
        """Opens the page (and gives the viewer its file), waits for its play button and notes
        what it does from then on (holding it back `hold_back` ms before its start clip)."""
        tools.open(url)
        tools.wait_for("document.readyState === 'complete'", "the page")
        if given is not None:
            tools.set_file("#open", given)
        tools.wait_for("!document.getElementById('play').disabled || !document.getElementById('reason').hidden",
                       "the play button or a reason")
        tools.evaluate(INSTRUMENT)
        if hold_back:
            tools.evaluate(HOLD_BACK % hold_back)

    def play(self, url, given=None, again=True, hold_back=0):
        """Opens the page, reads the first picture, presses play, lets it run, presses stop and
        waits for the end clip; then (unless not `again`) plays and stops once more; gives the
        page's notes."""
        tools = self.browser()
        try:
            self.ready(tools, url, given, hold_back)
            before = tools.evaluate(CANVAS)
            tools.click("#play")
            tools.wait_for("!document.getElementById('stop').disabled", "the stop button")
            # Played for PLAY_SECONDS on the page's own clock: an audio device may take a while to
            # start, and the pictures rightly wait for the sound.
            tools.wait_for(PLAYED_FOR % PLAY_SECONDS, "%.1f s of playing" % PLAY_SECONDS)
            tools.click("#stop")
            tools.wait_for("!document.getElementById('play').disabled", "the end of the end clip")
            after = tools.evaluate("JSON.parse(JSON.stringify(window.__flx))")
            after["final"] = tools.evaluate(CANVAS)
            if not again:
                return before, after, None
            # Played again, as a window opened anew: the same clips from the start.
            tools.click("#play")
            tools.wait_for("!document.getElementById('stop').disabled", "the stop button again")
            tools.click("#stop")
            tools.wait_for("!document.getElementById('play').disabled", "the end of the second end clip")
            again = tools.evaluate("JSON.parse(JSON.stringify(window.__flx))")
        finally:
            tools.close()
        return before, after, again

    def expected_frame(self, fixture, ticks, hand_over):
        """The stored frame the programs' window shows once `ticks` ticks have passed."""
        sequence, loop_start = fixture.sequence, fixture.loop_start
        steps = ticks - (1 if hand_over and ticks >= hand_over else 0)
        if steps <= 0:
            return 0
        n = steps - 1
        position = n if n < len(sequence) else loop_start + (n - len(sequence)) % (len(sequence) - loop_start)
        return sequence[position]

    def check_policy(self, page):
        with open(page, encoding="utf-8") as f:
            text = f.read()
        policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', text).group(1)
        self.assertNotIn("unsafe-inline", policy)
        script = re.search(r"<script>(.*?)</script>", text, re.S).group(1)
        style = re.search(r"<style>(.*?)</style>", text, re.S).group(1)
        for what, body in (("script-src", script), ("style-src", style)):
            digest = base64.b64encode(hashlib.sha256(body.encode()).digest()).decode()
            self.assertIn("%s 'sha256-%s'" % (what, digest), policy)

    def check_playing(self, case, fixture, before, after, again, url):
        frames, clips, period = fixture.frames, fixture.clips, fixture.period
        self.assertEqual(after["errors"], [])
        self.assertEqual([r for r in before["loaded"] + after["final"]["loaded"] if r != url], [],
                         "the page loaded something besides itself")
        # Before the click: the first picture.
        self.assertEqual((before["width"], before["height"]), fixture.size)
        self.assertEqual(base64.b64decode(before["rgb"]), frames[0])

        played = case["clips"]
        # Without a start clip the sound hands over on the first tick.
        hand_over = (len(clips["start"]) * 1000 // (period * RATE) + 1) if "start" in played else 1
        starts = [v for v in after["voices"] if v["call"] == "start"]
        self.assertEqual(after["contexts"], 1 if played else 0)
        self.assertEqual(len(starts), len(played))
        for voice, name in zip(starts, played):
            self.assertTrue(base64.b64decode(voice["samples"]) == clips[name], "the %s clip's samples" % name)
            self.assertEqual((voice["rate"], voice["length"]), (RATE, len(clips[name])), name)
            self.assertEqual(voice["loop"], name == "loop", name)
        self.assertEqual(sorted(c["voice"] for c in after["connections"] if c["toDestination"]),
                         [v["voice"] for v in starts])

        paints = after["paints"]
        stopped_at = None
        if played:
            t0 = starts[0]["when"]
            self.assertTrue(all(p["audio"] for p in paints), "pictures off the audio clock")
            self.assertTrue(0 <= t0 - starts[0]["at"] < 0.2, "the start clip starts at once")
            stops = {v["voice"]: v["when"] for v in after["voices"] if v["call"] == "stop"}
            ending = starts[-1] if "end" in played else None
            stopped_at = ending["when"] if ending else max(stops.values())
            # The start clip plays whole: nothing cuts it off before its end.
            start_end = t0 + len(clips["start"]) / RATE
            self.assertGreaterEqual(stops.get(starts[0]["voice"], start_end), start_end - 1e-6)
            if "loop" in played:
                loop = starts[1]
                self.assertAlmostEqual(loop["when"], t0 + hand_over * period / 1000, delta=1e-6)
                self.assertAlmostEqual(stops[loop["voice"]], stopped_at, delta=1e-6, msg="the loop is cut off on stop")
            if ending:
                self.assertNotIn(ending["voice"], stops, "the end clip plays to its end")
                # At once: at the clock's reading, which the browser plays from its next block on,
                # not at a moment ahead of it such as the next tick.
                self.assertLessEqual(ending["when"], ending["at"] + 1e-9, "the end clip starts at once")
                self.assertGreater(ending["when"], t0 + PLAY_SECONDS - 0.5)
        else:
            # No clock of the page's to read: the start lies between the click and the first
            # picture after it.
            t0 = after["clicks"][0]

        # Played again and stopped at once, before the hand-over: one audio context still, the
        # same start and end clips.
        self.assertEqual(again["contexts"], after["contexts"])
        replayed = [v for v in again["voices"][len(after["voices"]):] if v["call"] == "start"]
        once = [v for v in starts if not v["loop"]]
        self.assertEqual([hashlib.sha256(v["samples"].encode()).hexdigest() for v in replayed],
                         [hashlib.sha256(v["samples"].encode()).hexdigest() for v in once])
        self.assertTrue(all(v["when"] > (stopped_at or 0) for v in replayed))

        # Pictures: each the frame of its time; after the end clip, frame 0.
        playing = paints[:-1]
        self.assertEqual(base64.b64decode(paints[-1]["rgb"]), frames[0], "after stop: the first picture")
        self.assertEqual(base64.b64decode(after["final"]["rgb"]), frames[0], "after stop: the first picture")
        ticks_seen = set()
        for p in playing:
            elapsed_ms = (p["at"] - t0) * 1000
            ticks = max(0, int(elapsed_ms // period))
            near = {max(0, int((elapsed_ms + d) // period)) for d in (-TICK_EDGE_MS, TICK_EDGE_MS)}
            if not played:
                # Between click and start lies the time the click took (the page's lead is for
                # its voices, and without sound it has none).
                near |= {max(0, int((elapsed_ms - d) // period)) for d in range(0, 120, 10)}
            # By picture: two stored frames may look the same (the demo's do).
            shown = base64.b64decode(p["rgb"])
            self.assertIn(shown, frames, "at %.0f ms: no frame of the file" % elapsed_ms)
            expected = {self.expected_frame(fixture, t, hand_over) for t in near}
            self.assertTrue(any(frames[n] == shown for n in expected), "at %.0f ms after the start: frame %d, not %s"
                            % (elapsed_ms, frames.index(shown), sorted(expected)))
            ticks_seen.add(ticks)
            if stopped_at is not None:
                self.assertLessEqual(p["at"], stopped_at + 0.001)
        # It moved all along rather than catching up now and then: the page paints when the
        # picture changes, so nearly every change up to the last tick seen has a picture.
        last_tick = max(ticks_seen)
        self.assertGreaterEqual(last_tick, int(PLAY_SECONDS * 1000 / period) - 2)
        changes = sum(1 for t in range(1, last_tick + 1)
                      if self.expected_frame(fixture, t, hand_over) != self.expected_frame(fixture, t - 1, hand_over))
        self.assertGreaterEqual(len(playing), 0.8 * changes)

    def test_page_plays_the_frames_and_clips_as_the_programs_do(self):
        for case in CASES:
            with self.subTest(kind=case["kind"]):
                fixture = self.make(case["kind"])
                self.assertEqual(set(fixture.clips), set(case["clips"]))
                self.check_policy(fixture.page)
                url = "file://" + fixture.page
                self.check_playing(case, fixture, *self.play(url), url)

    def test_clips_sound_in_order_and_the_loop_without_a_gap(self):
        """What the browser plays, recorded from a null sink of the test's own: the start clip
        once and whole, the loop clip's rounds each right where the one before it ends from the
        hand-over on, and after stop the end clip whole; the same from a page held back as it
        starts."""
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
        import e2e_support as e2e
        if shutil.which("parec") is None or subprocess.run(["pactl", "info"], capture_output=True).returncode != 0:
            self.skipTest("no sound server to record from")
        # As it plays on a quiet machine, and held back well past its lead while it makes the start
        # clip's voice, as a busy machine can hold it.
        for hold_back in (0, 400):
            with self.subTest(hold_back=hold_back):
                self.check_heard(e2e, hold_back)

    def check_heard(self, e2e, hold_back):
        fixture = self.make("heard", folder="heard-%d" % hold_back)
        clips, period = fixture.clips, fixture.period
        # A stutter of the browser's output comes in one play and not the next; what the page does,
        # it does in every play. So a recording in which a clip lacks a piece is made again, and
        # the last one made is judged whatever it shows.
        for play in range(HEARD_PLAYS):
            after, found = self.heard(e2e, fixture, hold_back)
            if not lacks_a_piece(found) or play == HEARD_PLAYS - 1:
                break
            print("a clip lacks a piece; played again: %s" % {name: [p.heard for p in found[name]]
                                                               for name in ("start", "loop", "end")},
                  file=sys.stderr)
        starts = [v for v in after["voices"] if v["call"] == "start"]
        t0, stopped = starts[0]["when"], starts[-1]["when"]
        self.assertEqual(len(found["start"]), 1, "the start clip, once: %s" % (found["start"],))
        self.assertEqual(len(found["end"]), 1, "the end clip, once: %s" % (found["end"],))
        start, end, loops = found["start"][0], found["end"][0], found["loop"]
        self.assertTrue(all(p.first < end.first for p in loops), "a round of the loop after the stop")
        self.assertTrue(e2e.complete(start.heard, found["start chunks"]), "the start clip whole: %s" % (start,))
        self.assertTrue(e2e.complete(end.heard, found["end chunks"]), "the end clip whole: %s" % (end,))
        # The loop: every round from the hand-over to the stop, each where the last one ends. A
        # stutter of the browser's output, a hole that moves all that follows it, came now and then
        # beside builds (1.5 to 52 ms), and it can only make what follows later. So the loop may
        # begin late by one, never early (a start clip begun late, the fault this guards against,
        # brought it 31 ms early), and one seam in five may have a gap, as in the Windows
        # programs' recordings; an overlap, never. Where the page schedules the loop, the notes
        # of the other tests hold it to the sample.
        length = len(clips["loop"])
        hand_over = len(clips["start"]) * 1000 // (period * RATE) + 1
        began = (loops[0].first - start.first) / RATE - hand_over * period / 1000
        self.assertTrue(-0.005 <= began <= 0.1, "the loop %.1f ms after the hand-over" % (began * 1000))
        rounds = int((stopped - t0 - hand_over * period / 1000) * RATE // length)
        self.assertGreaterEqual(len(loops), rounds)
        seams = [next_.first - before_.first - length for before_, next_ in zip(loops, loops[1:])]
        off = [seam for seam in seams if abs(seam) > 44]
        self.assertTrue(len(off) <= max(1, len(seams) // 5) and all(seam > 0 for seam in off),
                        "gaps (+) or overlaps (-) between rounds of the loop, in ms: %s of %d seams"
                        % ([round(seam * 1000 / RATE, 1) for seam in off], len(seams)))
        # The end clip starts as stop is pressed, at once (the notes of the other tests hold it to
        # the clock's reading), which a browser plays from its next block of output on. The clock
        # as the page reads it runs behind that block: some 10 ms on a quiet machine, and in
        # Firefox beside builds 37.7 to 40.6 ms at a load of 32 and 61 ms at 44. Reckoned from the
        # last round heard, so that a stutter before it does not count.
        heard_rounds = round((loops[-1].first - loops[0].first) / length)
        last_round = next(v for v in starts if v["loop"])["when"] + heard_rounds * length / RATE
        late = (end.first - loops[-1].first) / RATE - (stopped - last_round)
        self.assertTrue(-0.005 <= late <= 0.1, "the end clip %.1f ms after the stop" % (late * 1000))

    def heard(self, e2e, fixture, hold_back):
        """Plays the fixture's page once, recorded; gives the page's notes and where each clip's
        passes were heard."""
        # The browser's stream gets a buffer on the sound server that a busy machine's scheduling
        # does not empty. A browser asks for 15 to 30 ms; beside four builds at a load of 32 that
        # ran dry in most of Chromium's plays, and each hole moved all that followed it, which no
        # check of the page's own timing can read around. The page's schedule is on the browser's
        # clock, which the buffer only delays as a whole.
        with e2e.null_sink("floxa_page_" + BROWSER) as sink, e2e.recording(sink) as recorded, \
                environment(PULSE_SINK=sink, PULSE_LATENCY_MSEC=str(BROWSER_BUFFER_MS)):
            _, after, _ = self.play("file://" + fixture.page, again=False, hold_back=hold_back)
        samples = recorded()
        found = {}
        for name in ("start", "loop", "end"):
            found[name], found[name + " chunks"] = e2e.passes(samples, e2e.resample(fixture.clips[name], RATE))
        return after, found

    def test_demo_page_shows_its_frame_0_from_its_file(self):
        folder = os.path.join(self.dir, "demopage")
        page = os.path.join(folder, "demo.html")
        os.makedirs(folder)
        run(TOOL, "export", DEMO, "--html", page, "--scale", "4")
        run(TOOL, "frames", DEMO, "--png", os.path.join(folder, "png"), "--scale", "4")
        width, height, rgb = png_rgb(os.path.join(folder, "png", "frame000.png"))
        tools = self.browser()
        try:
            self.ready(tools, "file://" + page)
            shown = tools.evaluate(CANVAS)
        finally:
            tools.close()
        self.assertEqual((shown["width"], shown["height"]), (width, height))
        self.assertTrue(base64.b64decode(shown["rgb"]) == rgb, "the demo's canvas is not its frame 0")

    def test_viewer_plays_a_file_it_is_given(self):
        self.check_policy(VIEWER)
        fixture = self.make("full", "viewer")
        # The viewer fits the picture to its window; the test's frames are at SCALE.
        url = "file://" + os.path.join(self.dir, "viewer.html")
        with open(VIEWER, encoding="utf-8") as f, open(url[7:], "w", encoding="utf-8") as out:
            out.write(f.read().replace('data-scale=""', 'data-scale="%d"' % SCALE))
        full = next(case for case in CASES if case["kind"] == "full")
        self.check_playing(full, fixture, *self.play(url, given=fixture.flx), url)

    def test_viewer_gives_the_reason_of_flxtool_check_or_plays(self):
        folder = os.path.join(self.dir, "malformed")
        os.makedirs(folder)
        good = os.path.join(folder, "good.flx")
        run(MAKER, good, "full")
        with open(good, "rb") as f:
            data = f.read()
        tools = self.browser()
        try:
            for name, change in MALFORMED:
                with self.subTest(name=name):
                    path = os.path.join(folder, name)
                    with open(path, "wb") as f:
                        f.write(change(data))
                    check = subprocess.run([TOOL, "check", name], cwd=folder, capture_output=True, text=True)
                    self.assertEqual(check.returncode, 1)
                    expected = check.stderr.splitlines()[0]
                    self.ready(tools, "file://" + VIEWER, given=path)
                    self.assertEqual(tools.evaluate("document.getElementById('reason').textContent"), expected)
                    self.assertTrue(tools.evaluate("document.getElementById('play').disabled"))
            for name, change in SILENT_PICTURES:
                with self.subTest(name=name):
                    path = os.path.join(folder, name)
                    with open(path, "wb") as f:
                        f.write(change(data))
                    self.ready(tools, "file://" + VIEWER, given=path)
                    self.assertTrue(tools.evaluate("document.getElementById('reason').hidden"))
                    tools.click("#play")
                    tools.wait_for("!document.getElementById('stop').disabled", "the stop button")
                    tools.click("#stop")
                    tools.wait_for("!document.getElementById('play').disabled", "the end of the end clip")
                    self.assertEqual(tools.evaluate("window.__flx.errors"), [])
                    # The loop clip starts too where the start clip ran out before Stop came, as
                    # on a busy machine it may; the start and end clips play once each.
                    once = [v for v in tools.evaluate("window.__flx.voices") if v["call"] == "start" and not v["loop"]]
                    self.assertEqual(len(once), 2, "the start and end clips play")
        finally:
            tools.close()


if __name__ == "__main__":
    if BROWSER not in BROWSERS or DEMO is None:
        sys.exit(__doc__)
    if shutil.which(BROWSERS[BROWSER][1]) is None:
        print("SKIPPED: the %s program is not installed" % BROWSERS[BROWSER][1])
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
