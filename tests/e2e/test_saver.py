"""FLXSCRS.SCR as the system starts it, under Wine on Xvfb: the full-screen window read back from
the X display, the pointer moved through the X server, the sound recorded from a null sink of the
test's own, and the control panel's preview in a window of a stand-in host."""

import os
import subprocess
import tempfile
import time
import unittest

import numpy as np

import e2e_support as e2e

TOOLS = None
TITLE = "FLOXA for Win32 ScreenSaver"
FIGURES = 8
WIDTH, HEIGHT = 24, 16


class SettingsFile:
    """The real FLOXA.INI in the prefix's Windows directory, set aside and put back."""

    def __init__(self, prefix=None):
        prefix = prefix or os.environ.get("WINEPREFIX", os.path.expanduser("~/.cache/floxa-wine"))
        self.path = os.path.join(prefix, "drive_c", "windows", "FLOXA.INI")
        self.saved = None
        if os.path.exists(self.path):
            with open(self.path, "rb") as f:
                self.saved = f.read()

    def write(self, flx, **keys):
        lines = ["[ScreenSaver]", "FILENAME=Z:" + flx.replace("/", "\\")]
        lines += [f"{k}={v}" for k, v in keys.items()]
        with open(self.path, "w", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")

    def restore(self):
        if self.saved is None:
            if os.path.exists(self.path):
                os.unlink(self.path)
        else:
            with open(self.path, "wb") as f:
                f.write(self.saved)


def corners(pixels):
    """Top-left corners of the bright rectangles on black: a lit pixel whose left and upper
    neighbours are dark. Figures never touch, so each shown figure has exactly one."""
    lit = pixels.max(axis=2) > 40
    left = np.zeros_like(lit)
    left[:, 1:] = lit[:, :-1]
    up = np.zeros_like(lit)
    up[1:, :] = lit[:-1, :]
    ys, xs = np.nonzero(lit & ~left & ~up)
    return list(zip(xs.tolist(), ys.tolist()))


def move_pointer(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)


class SaverEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("saver", e2e.temporary_folder("floxa_saver_"))
        cls.clips = TOOLS.clips(cls.flx)
        cls.screen = e2e.Screen()
        settings = SettingsFile()
        settings.write(cls.flx, WAITUSE="CUSTOM", WAIT=10, SOUND="ON", FLOXING=FIGURES)
        cls.shots = []
        try:
            with e2e.null_sink("floxa_e2e_saver") as sink:
                env = dict(os.environ, PULSE_SINK=sink)
                with e2e.recording(sink) as recorded:
                    move_pointer(5, 5)
                    saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/s"], env=env,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    try:
                        cls.geometry = cls.screen.wait_for_window(TITLE, 20)
                        shown = time.monotonic()
                        # Within the warm-up: the pointer's move leaves the saver up.
                        move_pointer(200, 150)
                        time.sleep(0.3)
                        cls.alive_after_early_move = saver.poll() is None and cls.screen.window(TITLE) is not None
                        while time.monotonic() < shown + 4.0:
                            cls.shots.append(cls.screen.pixels(0, 0, 1024, 768))
                            time.sleep(0.1)
                        move_pointer(600, 400)
                        cls.exit_code = saver.wait(timeout=30)
                        cls.gone = cls.screen.window(TITLE) is None
                    finally:
                        if saver.poll() is None:
                            saver.kill()
                cls.recording = recorded()
        finally:
            settings.restore()

    def test_one_window_covers_the_whole_screen(self):
        self.assertEqual(self.geometry, (0, 0, 1024, 768))

    def test_the_figures_can_be_counted_and_never_touch(self):
        counts = []
        for shot in self.shots:
            found = corners(shot)
            counts.append(len(found))
            for i, (xa, ya) in enumerate(found):
                for xb, yb in found[i + 1:]:
                    self.assertTrue(abs(xa - xb) > WIDTH or abs(ya - yb) > HEIGHT, (xa, ya, xb, yb))
        self.assertLessEqual(max(counts), FIGURES, counts)
        self.assertEqual(max(counts), FIGURES, counts)  # a figure is black one tick in thirteen

    def test_the_frames_change_on_the_timer(self):
        # A shot every 0.1 s or so and a tick every 170 ms: up to 22 of 35 shots differ. The ticks
        # a busy machine's timer misses are not made up, as Windows's are not: 18 to 22 differed
        # beside four builds, 15 with every core busy with the tests as well. A saver that does not
        # step shows one or two.
        pictures = {shot.tobytes() for shot in self.shots}
        self.assertGreater(len(pictures), len(self.shots) // 3)

    def test_input_closes_it_only_after_the_warm_up(self):
        self.assertTrue(self.alive_after_early_move)
        self.assertEqual(self.exit_code, 0)
        self.assertTrue(self.gone)

    def test_start_loop_and_end_clips_sound_in_order(self):
        starts, start_count = e2e.passes(self.recording, self.clips["start"])
        loops, _ = e2e.passes(self.recording, self.clips["loop"])
        ends, end_count = e2e.passes(self.recording, self.clips["end"])
        self.assertEqual(len(starts), 1, starts)
        self.assertTrue(e2e.complete(starts[0].heard, start_count, from_the_start=False), starts)
        self.assertGreaterEqual(len(loops), 3, loops)
        self.assertEqual(len(ends), 1, ends)
        self.assertTrue(e2e.complete(ends[0].heard, end_count, from_the_start=False), ends)
        self.assertLess(starts[0].first, loops[0].first)
        self.assertLess(loops[-1].first, ends[0].first)


class WarmUpAfterABoxEndToEnd(unittest.TestCase):
    """A box up during the window's creation, for longer than the warm-up: once it is answered and
    the window shows, the pointer's move does not close the saver; 1.7 s later it does."""

    @classmethod
    def setUpClass(cls):
        cls.screen = e2e.Screen()
        settings = SettingsFile()
        settings.write(os.path.join(tempfile.gettempdir(), "floxa_no_such_file.flx"))
        try:
            move_pointer(5, 5)
            saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/s"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                cls.box = cls.screen.wait_for_window("Error!", 20)
                time.sleep(2.5)
                subprocess.run(["xdotool", "key", "Return"], check=True)
                cls.geometry = cls.screen.wait_for_window(TITLE, 20)
                shown = time.monotonic()
                move_pointer(300, 200)
                time.sleep(0.5)
                cls.alive_after_first_move = saver.poll() is None and cls.screen.window(TITLE) is not None
                time.sleep(max(0.0, shown + 2.2 - time.monotonic()))
                move_pointer(600, 400)
                cls.exit_code = saver.wait(timeout=30)
            finally:
                if saver.poll() is None:
                    saver.kill()
        finally:
            settings.restore()

    def test_the_first_move_after_the_box_leaves_the_saver_up_and_a_later_one_closes_it(self):
        self.assertIsNotNone(self.box, "no box for the missing file")
        self.assertEqual(self.geometry, (0, 0, 1024, 768))
        self.assertTrue(self.alive_after_first_move)
        self.assertEqual(self.exit_code, 0)


class PreviewEndToEnd(unittest.TestCase):
    """The control panel's /p: the troupe in a child of the given window, nothing full screen, and
    the saver gone with the window. Wine 8 shows nothing that a child draws whose parent belongs to
    another process (the host stays white, a painting child of any program too), so the pixels are
    read back where Wine shows them: in the window test, with the host in the saver's process."""

    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("saver", e2e.temporary_folder("floxa_preview_"))
        cls.screen = e2e.Screen()
        settings = SettingsFile()
        settings.write(cls.flx, FLOXING=2)
        try:
            host = subprocess.Popen([TOOLS.wine_run, TOOLS.path("previewhost.exe"), "3000"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
            words = host.stdout.readline().split()
            assert words and words[0] == "window", words
            cls.host_client = (int(words[2]), int(words[3]))
            saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/p", words[1]],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.5)
            cls.full_screen = cls.screen.window(TITLE)
            cls.report = host.stdout.read().split("\n")
            host.stdout.close()
            host.wait(timeout=30)
            try:
                cls.saver_exit = saver.wait(timeout=15)
            finally:
                if saver.poll() is None:
                    saver.kill()
            cls.missing_exit = TOOLS.run("FLXSCRS.SCR", "/p", "1").returncode  # no such window
        finally:
            settings.restore()

    def test_the_troupe_plays_in_a_child_filling_the_window(self):
        self.assertIn(f"child FloxaForWin32 {self.host_client[0]} {self.host_client[1]}", self.report)
        self.assertIsNone(self.full_screen)

    def test_the_saver_ends_with_the_window_and_without_one_at_once(self):
        self.assertEqual(self.saver_exit, 0)
        self.assertEqual(self.missing_exit, 0)


class PreviewHostGoneOrNone(unittest.TestCase):
    """A preview host that ends without closing its window, or is killed, ends the saver with it;
    the desktop's handle is no preview host, and the saver ends at once, showing nothing."""

    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("saver", e2e.temporary_folder("floxa_preview_gone_"))
        cls.screen = e2e.Screen()
        cls.settings = SettingsFile()
        cls.settings.write(cls.flx, FLOXING=2)

    @classmethod
    def tearDownClass(cls):
        cls.settings.restore()

    def saver_ends_with_the_host(self, how):
        args = [TOOLS.wine_run, TOOLS.path("previewhost.exe"), "1500"] + (["exit"] if how == "exit" else [])
        if how == "killed":
            args[2] = "60000"
        host = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            words = host.stdout.readline().split()
            self.assertEqual(words[:1], ["window"], words)
            saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/p", words[1]],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                if how == "killed":
                    time.sleep(1.5)
                    host.kill()
                host.wait(timeout=30)
                gone = time.monotonic()
                try:
                    exit_code = saver.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    exit_code = None
                return exit_code, time.monotonic() - gone
            finally:
                if saver.poll() is None:
                    saver.kill()
                    saver.wait()
        finally:
            if host.poll() is None:
                host.kill()
            host.stdout.close()
            host.wait()

    def test_a_host_that_dies_ends_the_preview(self):
        for how in ("exit", "killed"):
            with self.subTest(how=how):
                exit_code, after = self.saver_ends_with_the_host(how)
                self.assertEqual(exit_code, 0, f"the saver was still running {after:.1f} s after its host ended")

    def test_the_desktop_is_no_preview_host(self):
        handles = TOOLS.run("previewhost.exe", "desktop").stdout.split()  # "desktop N shell N"
        self.assertEqual(handles[0::2], ["desktop", "shell"], handles)
        for name, handle in zip(handles[0::2], handles[1::2]):
            if handle == "0":
                continue  # Wine without a desktop shell has no shell window
            with self.subTest(window=name):
                started = time.monotonic()
                self.assertEqual(TOOLS.run("FLXSCRS.SCR", "/p", handle, timeout=30).returncode, 0)
                self.assertLess(time.monotonic() - started, 20)
                self.assertIsNone(self.screen.window(TITLE))


if __name__ == "__main__":
    e2e.main(globals())
