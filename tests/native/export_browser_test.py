#!/usr/bin/env python3
"""flxtool export's videos and GIFs as browsers show them: headless Chromium, and Firefox where
it is installed, each play a video from a server on this machine, draw a picture of its first
frame onto a canvas and read its pixels back, which must match `flxtool frames --png` of that
frame within a few levels; Chromium plays and Firefox seeks through the video of a sequence that
starts elsewhere than 0, whose pictures must be the frames the programs show tick by tick, frame 0
first; and they decode every picture of the demo's GIF, and of one whose sequence starts elsewhere
than 0 and loops from its third entry, as they would show it, which must be the frame's exactly.

usage: export_browser_test.py FLXTOOL MAKECOLOURBARS DEMO.flx MAKEPAGEFIXTURE
Exits 77, which CTest reports as skipped, only when Chromium is not installed."""
import base64
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

CHROMIUM = shutil.which("chromium")
FIREFOX = shutil.which("firefox-esr")
# The browsers each picture is read back in: Chromium always, Firefox too where it is installed.
BROWSERS = [b for b in (CHROMIUM, FIREFOX) if b]
# A Firefox profile that opens nothing of its own: no first-run pages, updates or reports.
FIREFOX_PREFS = """user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("network.captive-portal-service.enabled", false);
user_pref("media.autoplay.default", 0);
"""
TOOL, MAKER, DEMO, LOOPER = sys.argv[1:5] if len(sys.argv) >= 5 else (None, None, None, None)
WIDTH, HEIGHT, SCALE = 1200, 800, 4
# Where the pixels are read: the middle of each of the 16 bars, half way down, and a few rows
# above and below, away from the edges where 4:2:0 sampling blends two bars.
POINTS = [(int((bar + 0.5) * WIDTH / 16), y) for bar in range(16) for y in (200, 400, 600)]
TOLERANCE = 6  # levels, for each component
WAIT_SECONDS = 60


class Pages(http.server.ThreadingHTTPServer):
    """Serves the test's folder; a page posts what it read to /result, and /hold answers only
    then, so that Chromium's page stays loading (and --dump-dom waits) until the reading is done."""

    def __init__(self, folder):
        super().__init__(("127.0.0.1", 0), Handler)
        self.folder = folder
        self.result = None
        self.done = threading.Event()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, request, address, server):
        super().__init__(request, address, server, directory=server.folder)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/hold":
            self.server.done.wait(WAIT_SECONDS)
            self.reply(b"done")
        else:
            super().do_GET()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.server.result = json.loads(body)
        self.server.done.set()
        self.reply(b"ok")

    def reply(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


# The start of a page that reads a video back: the video, a canvas, and a report of any error.
VIDEO_HEAD = """<!doctype html><html><body>
<video id="v" muted playsinline preload="auto" src="%(video)s"></video>
<canvas id="c" width="%(width)d" height="%(height)d"></canvas>
<script>
const points = %(points)s;
const video = document.getElementById("v");
const report = (result) => fetch("/result", {method: "POST", body: JSON.stringify(result)});
video.addEventListener("error", () => report({error: "video error " + (video.error && video.error.code)}));
"""

PAGE = VIDEO_HEAD + """video.addEventListener("loadeddata", () => { video.currentTime = %(at)f; });
// Once seeked, the frame at the new position becomes the video's current picture; on a busy
// machine the decoder may hand it over a little after the event, so it is drawn a moment later.
video.addEventListener("seeked", () => setTimeout(() => {
  const context = document.getElementById("c").getContext("2d", {willReadFrequently: true});
  context.drawImage(video, 0, 0);
  const pixels = points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
  report({width: video.videoWidth, height: video.videoHeight, pixels: pixels});
}, 500));
</script>
<iframe src="/hold"></iframe>
</body></html>
"""


# The video played at a quarter of its speed, so that a busy machine still presents every
# picture: each one's media time and the pixels at `points`, until `until` seconds in. (A seek
# leaves headless Chromium's picture where it was: only playing moves it on.)
PLAYED_FRAMES_PAGE = VIDEO_HEAD + """const context = document.getElementById("c").getContext("2d", {willReadFrequently: true});
const shown = [];
let reported = false;
const done = () => { if (!reported) report({shown: shown}); reported = true; };
const each = (now, frame) => {
  context.drawImage(video, 0, 0);
  shown.push([frame.mediaTime,
              points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)))]);
  if (frame.mediaTime < %(until)f) video.requestVideoFrameCallback(each); else done();
};
video.addEventListener("ended", done);
video.requestVideoFrameCallback(each);
video.playbackRate = 0.25;
video.play().catch((e) => report({error: String(e)}));
</script>
<iframe src="/hold"></iframe>
</body></html>
"""


# The video sought to each of `times` in turn, the pixels at `points` read a moment after each
# seek, as PAGE does. Firefox is read so: on a busy machine its frame callback, while playing, can
# draw another picture than the one it names, at a tick or two of every play beside heavy load.
SOUGHT_FRAMES_PAGE = VIDEO_HEAD + """const context = document.getElementById("c").getContext("2d", {willReadFrequently: true});
const times = %(times)s;
const shown = [];
let n = 0;
const next = () => { if (n >= times.length) report({shown: shown}); else video.currentTime = times[n]; };
video.addEventListener("seeked", () => setTimeout(() => {
  context.drawImage(video, 0, 0);
  shown.push([times[n], points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)))]);
  n += 1;
  next();
}, 300));
video.addEventListener("loadeddata", next, {once: true});
</script>
<iframe src="/hold"></iframe>
</body></html>
"""


# Every picture of a GIF as the browser composes it for showing (its own decoder, through
# WebCodecs' ImageDecoder), drawn on a canvas and read back, sent as base64 of red, green, blue.
GIF_PAGE = """<!doctype html><html><body>
<canvas id="c" width="%(width)d" height="%(height)d"></canvas>
<script>
const report = (result) => fetch("/result", {method: "POST", body: JSON.stringify(result)});
(async () => {
  const data = await (await fetch("%(gif)s")).arrayBuffer();
  const decoder = new ImageDecoder({data: data, type: "image/gif"});
  await decoder.tracks.ready;
  await decoder.completed;
  const count = decoder.tracks.selectedTrack.frameCount;
  const context = document.getElementById("c").getContext("2d", {willReadFrequently: true});
  const pictures = [];
  for (let i = 0; i < count; ++i) {
    const {image} = await decoder.decode({frameIndex: i});
    context.clearRect(0, 0, %(width)d, %(height)d);
    context.drawImage(image, 0, 0);
    image.close();
    const rgba = context.getImageData(0, 0, %(width)d, %(height)d).data;
    let text = "";
    for (let p = 0; p < rgba.length; p += 4) text += String.fromCharCode(rgba[p], rgba[p + 1], rgba[p + 2]);
    pictures.push(btoa(text));
  }
  report({count: count, pictures: pictures});
})().catch((e) => report({error: String(e)}));
</script>
<iframe src="/hold"></iframe>
</body></html>
"""


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=WAIT_SECONDS)
    if done.returncode != 0:
        raise AssertionError("%s failed: %s" % (" ".join(args), done.stderr))
    return done.stdout


def browse(folder, page, html, browser=None):
    """What the page `html`, served from `folder` as `page`, posts once `browser` (Chromium unless
    told) has run it; None when it posts nothing in time."""
    browser = browser or CHROMIUM
    pages = Pages(folder)
    server = threading.Thread(target=pages.serve_forever, daemon=True)
    server.start()
    try:
        with open(os.path.join(folder, page), "w") as f:
            f.write(html)
        profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
        url = "http://127.0.0.1:%d/%s" % (pages.server_address[1], page)
        env = None
        if browser == FIREFOX:
            with open(os.path.join(profile, "user.js"), "w") as f:
                f.write(FIREFOX_PREFS)
            # Firefox stays open once the page has run: it is ended as soon as the page has posted.
            args = [FIREFOX, "--headless", "--no-remote", "--profile", profile, url]
            env = dict(os.environ, MOZ_HEADLESS="1")
        else:
            args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + profile]
            if os.geteuid() == 0:
                args.append("--no-sandbox")
            args += ["--dump-dom", url]
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        try:
            got = pages.done.wait(WAIT_SECONDS)
            if browser == FIREFOX:
                process.terminate()
            process.wait(timeout=WAIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return pages.result if got else None
    finally:
        pages.shutdown()
        pages.server_close()


def name_of(browser):
    return os.path.basename(browser)


def rgb_of(png):
    return subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, timeout=WAIT_SECONDS,
                          check=True).stdout


class VideoInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_browser_")
        cls.flx = os.path.join(cls.dir, "bars.flx")
        run(MAKER, cls.flx)
        run(TOOL, "frames", cls.flx, "--png", os.path.join(cls.dir, "png"), "--scale", str(SCALE))
        rgb = rgb_of(os.path.join(cls.dir, "png", "frame000.png"))
        assert len(rgb) == WIDTH * HEIGHT * 3
        cls.expected = [list(rgb[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3]) for x, y in POINTS]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def shown(self, video, browser):
        """The pixels `browser` shows at POINTS in the first frame of `video`."""
        result = browse(self.dir, "page-%s-%s.html" % (video.replace(".", "-"), name_of(browser)),
                        PAGE % {"video": video, "width": WIDTH, "height": HEIGHT, "points": json.dumps(POINTS),
                                "at": 0.25}, browser)
        self.assertIsNotNone(result, "%s reported nothing about %s in %d s" % (name_of(browser), video, WAIT_SECONDS))
        return result

    def test_browser_shows_the_videos_colours_as_the_frames_png_has_them(self):
        for leaf in ("bars.mp4", "bars.webm"):
            run(TOOL, "export", self.flx, "--video", os.path.join(self.dir, leaf), "--scale", str(SCALE),
                "--seconds", "1")
        for leaf, browser in [(leaf, browser) for leaf in ("bars.mp4", "bars.webm") for browser in BROWSERS]:
            with self.subTest(video=leaf, browser=name_of(browser)):
                result = self.shown(leaf, browser)
                self.assertNotIn("error", result, result.get("error"))
                self.assertEqual((result["width"], result["height"]), (WIDTH, HEIGHT))
                worst = max(abs(a - b) for got, want in zip(result["pixels"], self.expected)
                            for a, b in zip(got, want))
                off = [(point, got, want) for point, got, want in zip(POINTS, result["pixels"], self.expected)
                       if max(abs(a - b) for a, b in zip(got, want)) > TOLERANCE]
                print("%s in %s: largest difference %d levels" % (leaf, name_of(browser), worst))
                self.assertEqual(off, [], "%s: pixels more than %d levels off (point, shown, frame PNG)"
                                 % (leaf, TOLERANCE))


class VideoFramesInBrowser(unittest.TestCase):
    """3, 1, 2, 0, 2 looping from its third entry at 102 ms, its start clip ending at 260 ms: the
    programs show frame 0, then a frame a tick, but for the third tick, which only starts the
    loop clip. Each browser must show those frames, each at its tick: Chromium as it plays the
    video, Firefox at each tick sought."""
    SCALE = 8
    TICK = 0.102  # seconds
    EXPECTED = [0, 3, 1, 1, 2, 0, 2, 2, 0, 2]

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_browser_frames_")
        cls.flx = os.path.join(cls.dir, "looper.flx")
        run(LOOPER, cls.flx, "full")
        png = os.path.join(cls.dir, "png")
        run(TOOL, "frames", cls.flx, "--png", png, "--scale", str(cls.SCALE))
        cls.width, cls.height = 8 * cls.SCALE, 6 * cls.SCALE
        # The middle of every pixel's block.
        cls.points = [(x * cls.SCALE + cls.SCALE // 2, y * cls.SCALE + cls.SCALE // 2) for y in range(6) for x in range(8)]
        cls.frames = []
        for n in range(4):
            rgb = rgb_of(os.path.join(png, "frame%03d.png" % n))
            cls.frames.append([list(rgb[3 * (y * cls.width + x):3 * (y * cls.width + x) + 3]) for x, y in cls.points])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def nearest(self, pixels):
        errors = [sum((a - b) ** 2 for got, want in zip(pixels, frame) for a, b in zip(got, want))
                  for frame in self.frames]
        return errors.index(min(errors))

    def test_browser_shows_frame_zero_then_the_frames_tick_by_tick(self):
        for leaf in ("looper.mp4", "looper.webm"):
            run(TOOL, "export", self.flx, "--video", os.path.join(self.dir, leaf), "--scale", str(self.SCALE),
                "--seconds", "1")
        for leaf, browser in [(leaf, browser) for leaf in ("looper.mp4", "looper.webm") for browser in BROWSERS]:
            with self.subTest(video=leaf, browser=name_of(browser)):
                # A tick a read got wrong is read again in up to two more plays of Firefox's, where
                # a seek's picture can still come late on a busy machine. A picture out of place
                # in the video itself is out of place in every play.
                plays = []
                for attempt in range(3 if browser == FIREFOX else 1):
                    plays.append(self.frames_shown(leaf, browser, attempt))
                    got = [want if any(play[n] == want for play in plays) else plays[-1][n]
                           for n, want in enumerate(self.EXPECTED)]
                    if got == self.EXPECTED:
                        break
                self.assertEqual(got, self.EXPECTED, "%s in %s: frames by picture (None: not presented), "
                                 "each play's: %s" % (leaf, name_of(browser), plays))

    def frames_shown(self, leaf, browser, attempt):
        """The frame `browser` shows at each tick's picture of the video `leaf` (None: not
        presented)."""
        values = {"video": leaf, "width": self.width, "height": self.height, "points": json.dumps(self.points),
                  "until": (len(self.EXPECTED) - 1) * self.TICK,
                  # 40 ms into each tick: past a WebM's 7 ms shift for the sound's pre-skip.
                  "times": json.dumps([n * self.TICK + 0.04 for n in range(len(self.EXPECTED))])}
        page = SOUGHT_FRAMES_PAGE if browser == FIREFOX else PLAYED_FRAMES_PAGE
        result = browse(self.dir, "frames-%s-%s-%d.html" % (leaf.replace(".", "-"), name_of(browser), attempt),
                        page % values, browser)
        self.assertIsNotNone(result, "%s reported nothing about %s in %d s" % (name_of(browser), leaf, WAIT_SECONDS))
        self.assertNotIn("error", result, result.get("error"))
        shown = {}
        for media_time, pixels in result["shown"]:
            shown.setdefault(round(media_time / self.TICK), self.nearest(pixels))
        return [shown.get(n) for n in range(len(self.EXPECTED))]


class GifInBrowser(unittest.TestCase):
    """The demo's GIF, each frame after the first only the part that changed with what stayed
    see-through: each browser composes every picture to the frame at its place in the sequence, in
    `frames --png`'s colours, exactly."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_browser_gif_")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def composed(self, flx, scale, name, browser, extra=()):
        """The sequence `frames --png` reports, the frames' pictures, and the pictures `browser`
        composes from `flxtool export FLX --gif` at `scale`."""
        png = os.path.join(self.dir, "png-%s-%d-%s" % (name, scale, name_of(browser)))
        said = run(TOOL, "frames", flx, "--png", png, "--scale", str(scale))
        sequence = [int(n) for n in said.split("--sequence ")[1].split()[0].split(",")]
        loop_start = int(said.split("--loop-start ")[1].split()[0]) if "--loop-start " in said else 0
        frames = {n: rgb_of(os.path.join(png, "frame%03d.png" % n)) for n in set(sequence)}
        leaf = "%s%d.gif" % (name, scale)
        run(TOOL, "export", flx, "--gif", os.path.join(self.dir, leaf), "--scale", str(scale), *extra)
        width = height = None
        for line in run(TOOL, "info", flx).splitlines():
            if line.startswith("width: "):
                width = int(line[7:]) * scale
            if line.startswith("height: "):
                height = int(line[8:]) * scale
        result = browse(self.dir, "%s%d-%s.html" % (name, scale, name_of(browser)),
                        GIF_PAGE % {"gif": leaf, "width": width, "height": height}, browser)
        self.assertIsNotNone(result, "%s reported nothing about %s in %d s" % (name_of(browser), leaf, WAIT_SECONDS))
        self.assertNotIn("error", result, result.get("error"))
        return sequence, loop_start, frames, [base64.b64decode(p) for p in result["pictures"]]

    def test_browser_composes_every_picture_of_the_gif_exactly(self):
        for scale, browser in [(scale, browser) for scale in (1, 3) for browser in BROWSERS]:
            with self.subTest(scale=scale, browser=name_of(browser)):
                sequence, _, frames, pictures = self.composed(DEMO, scale, "demo", browser)
                # One round of the demo's loop from 0.
                self.assertEqual(len(pictures), len(sequence))
                wrong = [i for i, picture in enumerate(pictures) if picture != frames[sequence[i % len(sequence)]]]
                print("demo%d.gif: %d pictures composed by %s, %d not the frame's"
                      % (scale, len(pictures), name_of(browser), len(wrong)))
                self.assertEqual(wrong, [], "demo%d.gif: pictures that are not their frame exactly" % scale)

    def test_browser_composes_the_sequence_then_its_loop_part(self):
        """3, 1, 2, 0, 2 looping from its third entry at 102 ms, for about a second: the sequence
        from its first entry (not frame 0, which the programs show only before their first step),
        then the loop part four times, 1224 ms in all."""
        flx = os.path.join(self.dir, "looper.flx")
        run(LOOPER, flx, "full")
        for browser in BROWSERS:
            with self.subTest(browser=name_of(browser)):
                sequence, loop_start, frames, pictures = self.composed(flx, 2, "looper", browser, ("--seconds", "1"))
                self.assertEqual((sequence, loop_start), ([3, 1, 2, 0, 2], 2))
                positions = list(range(5)) + [2, 3, 4] * 3
                self.assertEqual(len(pictures), len(positions))
                wrong = [i for i, (picture, at) in enumerate(zip(pictures, positions))
                         if picture != frames[sequence[at]]]
                self.assertEqual(wrong, [], "pictures that are not the frame of their step exactly")

if __name__ == "__main__":
    if CHROMIUM is None:
        print("SKIPPED: the chromium program is not installed (apt-get install chromium)")
        sys.exit(77)
    if TOOL is None:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
