"""FLXSCRS.SCR on a display with two monitors of different sizes (FLOXA_DUAL_DISPLAY, which
tools/scripts/services.sh starts: 1024 x 768 with 800 x 600 right of it, top-aligned, so a gap lies
below the second), in a Wine prefix of its own (tools/scripts/dualprefix.sh): the window spans
both, and every figure read back from the X display lies wholly on one monitor, none in the gap."""

import os
import subprocess
import time
import unittest


import e2e_support as e2e
from test_saver import TITLE, SettingsFile, corners

TOOLS = None
WIDTH, HEIGHT = 24, 16
FIGURES = 64
MONITORS = ((0, 0, 1024, 768), (1024, 0, 1824, 600))
VIRTUAL = (0, 0, 1824, 768)


def on_one_monitor(x, y, w, h):
    """The monitor that wholly holds the rectangle, or None."""
    for i, (left, top, right, bottom) in enumerate(MONITORS):
        if x >= left and y >= top and x + w <= right and y + h <= bottom:
            return i
    return None


class SaverAcrossMonitors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        dual = os.environ.get("FLOXA_DUAL_DISPLAY")
        assert dual, "no FLOXA_DUAL_DISPLAY: source tools/scripts/services.sh, which starts that display"
        prefix = TOOLS.prefix("dualprefix.sh")
        # This process reads the same display back, and xdotool moves its pointer.
        os.environ["DISPLAY"] = dual
        env = dict(os.environ, WINEPREFIX=prefix)
        cls.flx = TOOLS.fixture("saver", e2e.temporary_folder("floxa_monitors_"), env=env)
        cls.seen = TOOLS.run("monitors.exe", env=env).stdout.split("\n")
        cls.screen = e2e.Screen()
        settings = SettingsFile(prefix)
        # A short wait, so that the figures move often during the look.
        settings.write(cls.flx, WAITUSE="CUSTOM", WAIT=3, SOUND="OFF", FLOXING=FIGURES)
        cls.shots = []
        try:
            subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
            saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/s"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                cls.geometry = cls.screen.wait_for_window(TITLE, 30)
                shown = time.monotonic()
                time.sleep(0.3)  # the first paint
                while time.monotonic() < shown + 4.0:
                    cls.shots.append(cls.screen.pixels(*VIRTUAL))
                    time.sleep(0.1)
                subprocess.run(["xdotool", "mousemove", "900", "300"], check=True)
                cls.exit_code = saver.wait(timeout=30)
            finally:
                if saver.poll() is None:
                    saver.kill()
        finally:
            settings.restore()
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)

    def test_wine_lists_the_two_monitors(self):
        self.assertEqual(self.seen[0].split(), ["virtual", *map(str, (0, 0, 1824, 768))], self.seen)
        listed = sorted(tuple(int(v) for v in line.split()[1:]) for line in self.seen if line.startswith("monitor"))
        self.assertEqual(listed, sorted(MONITORS), "Wine reads the monitors from Xinerama: is libxinerama1:i386 there?")

    def test_the_window_spans_both_monitors(self):
        self.assertEqual(self.geometry, (0, 0, 1824, 768))
        self.assertEqual(self.exit_code, 0)

    def test_every_figure_lies_wholly_on_one_monitor(self):
        self.assertGreater(len(self.shots), 10)
        per_monitor = [0, 0]
        for n, shot in enumerate(self.shots):
            lit = shot.max(axis=2) > 40
            gap = lit[600:, 1024:]
            self.assertFalse(gap.any(), f"shot {n}: lit pixels below the second monitor")
            found = corners(shot)
            self.assertLessEqual(len(found), FIGURES, f"shot {n}")
            for x, y in found:
                monitor = on_one_monitor(x, y, WIDTH, HEIGHT)
                self.assertIsNotNone(monitor, f"shot {n}: a figure at {x},{y} crosses a monitor's edge")
                # Whole and alone: its rectangle lit, and the column and row after it dark.
                self.assertTrue(lit[y:y + HEIGHT, x:x + WIDTH].all(), f"shot {n}: figure at {x},{y} is cut")
                self.assertFalse(lit[y:y + HEIGHT, x + WIDTH:x + WIDTH + 1].any(), f"shot {n}: {x},{y}")
                self.assertFalse(lit[y + HEIGHT:y + HEIGHT + 1, x:x + WIDTH].any(), f"shot {n}: {x},{y}")
                per_monitor[monitor] += 1
        # Places are drawn over both in proportion to their room: about 3 in 8 on the smaller one.
        share = per_monitor[1] / max(1, sum(per_monitor))
        self.assertGreater(share, 0.2, per_monitor)
        self.assertLess(share, 0.55, per_monitor)


if __name__ == "__main__":
    e2e.main(globals())
