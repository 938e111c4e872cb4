"""FLXSCRS.SCR on screens of 96, 144 and 192 DPI, each a Wine prefix of its own whose LogPixels
is that DPI (tools/scripts/dpiprefix.sh): the window still covers the whole screen, and every
figure read back from the X display is the frame grown by the whole factor DPI / 96 (at least 1),
placed by its grown size: inside the screen and never touching another. At 96 DPI that is exactly
what it always was."""

import os
import subprocess
import time
import unittest

import e2e_support as e2e
from test_saver import TITLE, SettingsFile, corners

TOOLS = None
DPIS = (96, 144, 192)
WIDTH, HEIGHT = 24, 16
FIGURES = 8


class SaverAtEachDpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("saver", e2e.temporary_folder("floxa_saver_dpi_"))
        cls.screen = e2e.Screen()
        cls.seen = {dpi: cls.watch(TOOLS.prefix("dpiprefix.sh", dpi)) for dpi in DPIS}

    @classmethod
    def watch(cls, wineprefix):
        """(window geometry, screenshots, exit code) of one run of the saver in that prefix."""
        env = dict(os.environ, WINEPREFIX=wineprefix)
        settings = SettingsFile(wineprefix)
        settings.write(cls.flx, WAITUSE="CUSTOM", WAIT=5, SOUND="OFF", FLOXING=FIGURES)
        shots, geometry = [], None
        try:
            subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)
            saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/s"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                geometry = cls.screen.wait_for_window(TITLE, 30)
                shown = time.monotonic()
                time.sleep(0.3)
                while time.monotonic() < shown + 3.0:
                    shots.append(cls.screen.pixels(0, 0, 1024, 768))
                    time.sleep(0.1)
                subprocess.run(["xdotool", "mousemove", "600", "400"], check=True)
                exit_code = saver.wait(timeout=30)
            finally:
                if saver.poll() is None:
                    saver.kill()
        finally:
            settings.restore()
        return geometry, shots, exit_code

    def test_the_window_covers_the_screen_at_every_dpi(self):
        for dpi in DPIS:
            geometry, _, exit_code = self.seen[dpi]
            self.assertEqual(geometry, (0, 0, 1024, 768), dpi)
            self.assertEqual(exit_code, 0, dpi)

    def test_figures_grow_by_the_whole_factor_and_are_placed_by_their_grown_size(self):
        for dpi in DPIS:
            f = max(1, dpi // 96)
            w, h = WIDTH * f, HEIGHT * f
            _, shots, _ = self.seen[dpi]
            self.assertGreater(len(shots), 5, dpi)
            counts = []
            for n, shot in enumerate(shots):
                lit = shot.max(axis=2) > 40
                found = corners(shot)
                counts.append(len(found))
                for x, y in found:
                    where = f"{dpi} DPI, shot {n}, figure at {x},{y}"
                    # Inside the screen, its last column and row never covered.
                    self.assertLess(x + w, 1024, where)
                    self.assertLess(y + h, 768, where)
                    self.assertTrue(lit[y:y + h, x:x + w].all(), where + ": not a whole w x h figure")
                    self.assertFalse(lit[y:y + h, x + w].any(), where + ": wider than the grown frame")
                    self.assertFalse(lit[y + h, x:x + w].any(), where + ": taller than the grown frame")
                for i, (xa, ya) in enumerate(found):
                    for xb, yb in found[i + 1:]:
                        self.assertTrue(abs(xa - xb) > w or abs(ya - yb) > h, (dpi, n, xa, ya, xb, yb))
            self.assertEqual(max(counts), FIGURES, (dpi, counts))


if __name__ == "__main__":
    e2e.main(globals())
