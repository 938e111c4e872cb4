#!/usr/bin/env python3
"""flxtool export's videos as a browser shows them: headless Chromium plays each one from a
server on this machine, draws a picture of the first frame onto a canvas and reads its pixels
back, which must match `flxtool frames --png` of that frame within a few levels.

usage: export_browser_test.py FLXTOOL MAKECOLOURBARS
Exits 77, which CTest reports as skipped, only when Chromium is not installed."""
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
TOOL, MAKER = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)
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


PAGE = """<!doctype html><html><body>
<video id="v" muted playsinline preload="auto" src="%(video)s"></video>
<canvas id="c" width="%(width)d" height="%(height)d"></canvas>
<script>
const points = %(points)s;
const video = document.getElementById("v");
const report = (result) => fetch("/result", {method: "POST", body: JSON.stringify(result)});
video.addEventListener("error", () => report({error: "video error " + (video.error && video.error.code)}));
video.addEventListener("loadeddata", () => { video.currentTime = %(at)f; });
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


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=WAIT_SECONDS)
    if done.returncode != 0:
        raise AssertionError("%s failed: %s" % (" ".join(args), done.stderr))
    return done.stdout


class VideoInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="flxtool_browser_")
        cls.flx = os.path.join(cls.dir, "bars.flx")
        run(MAKER, cls.flx)
        run(TOOL, "frames", cls.flx, "--png", os.path.join(cls.dir, "png"), "--scale", str(SCALE))
        rgb = subprocess.run(["convert", os.path.join(cls.dir, "png", "frame000.png"), "-depth", "8", "rgb:-"],
                             capture_output=True, timeout=WAIT_SECONDS, check=True).stdout
        assert len(rgb) == WIDTH * HEIGHT * 3
        cls.expected = [list(rgb[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3]) for x, y in POINTS]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def shown(self, video):
        """The pixels Chromium shows at POINTS in the first frame of `video`."""
        pages = Pages(self.dir)
        server = threading.Thread(target=pages.serve_forever, daemon=True)
        server.start()
        try:
            page = "page-%s.html" % video.replace(".", "-")
            with open(os.path.join(self.dir, page), "w") as f:
                f.write(PAGE % {"video": video, "width": WIDTH, "height": HEIGHT, "points": json.dumps(POINTS),
                                "at": 0.25})
            profile = tempfile.mkdtemp(prefix="profile-", dir=self.dir)
            args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + profile]
            if os.geteuid() == 0:
                args.append("--no-sandbox")
            args += ["--dump-dom", "http://127.0.0.1:%d/%s" % (pages.server_address[1], page)]
            browser = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                got = pages.done.wait(WAIT_SECONDS)
                browser.wait(timeout=WAIT_SECONDS)
            finally:
                if browser.poll() is None:
                    browser.kill()
                    browser.wait()
            self.assertTrue(got, "Chromium reported nothing about %s in %d s" % (video, WAIT_SECONDS))
            return pages.result
        finally:
            pages.shutdown()
            pages.server_close()

    def test_browser_shows_the_videos_colours_as_the_frames_png_has_them(self):
        for leaf in ("bars.mp4", "bars.webm"):
            with self.subTest(video=leaf):
                run(TOOL, "export", self.flx, "--video", os.path.join(self.dir, leaf), "--scale", str(SCALE),
                    "--seconds", "1")
                result = self.shown(leaf)
                self.assertNotIn("error", result, result.get("error"))
                self.assertEqual((result["width"], result["height"]), (WIDTH, HEIGHT))
                worst = max(abs(a - b) for got, want in zip(result["pixels"], self.expected)
                            for a, b in zip(got, want))
                off = [(point, got, want) for point, got, want in zip(POINTS, result["pixels"], self.expected)
                       if max(abs(a - b) for a, b in zip(got, want)) > TOLERANCE]
                print("%s: largest difference %d levels" % (leaf, worst))
                self.assertEqual(off, [], "%s: pixels more than %d levels off (point, shown, frame PNG)"
                                 % (leaf, TOLERANCE))


if __name__ == "__main__":
    if CHROMIUM is None:
        print("SKIPPED: the chromium program is not installed (apt-get install chromium)")
        sys.exit(77)
    if TOOL is None:
        sys.exit(__doc__)
    unittest.main(argv=sys.argv[:1], verbosity=2)
