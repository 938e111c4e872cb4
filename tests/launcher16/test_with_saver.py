"""flxscr31.exe with the real FLXSCRS.SCR beside it, under Wine on Xvfb: /c opens the saver's
settings dialog and /s its full-screen window, each found on the X display and closed from there
as a user would close it."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

# The end-to-end tests' display and settings file.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import e2e_support as e2e  # noqa: E402
from test_saver import TITLE as SAVER_TITLE, SettingsFile, move_pointer  # noqa: E402

WINE_RUN = LAUNCHER = DEMO = None
DIALOG_TITLE = "FLOXA for WIN32 Screensaver"


def start(program, *arguments):
    """Starts a program of the saver's folder under Wine, with that folder as the current one:
    there Wine's WinExec finds FLXSCRS.SCR by its bare name."""
    out = tempfile.TemporaryFile()
    return subprocess.Popen([WINE_RUN, program, *arguments], cwd=os.path.dirname(LAUNCHER), stdout=out,
                            stderr=subprocess.STDOUT), out


def finish(test, started, seconds=30):
    program, out = started
    try:
        program.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        program.kill()  # not terminate(): Wine would show its crash dialog
        program.wait(timeout=30)
        test.fail("the program did not end")
    finally:
        out.close()


class WithTheRealSaver(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.screen = e2e.Screen()

    def setUp(self):
        settings = SettingsFile()
        self.addCleanup(settings.restore)
        settings.write(DEMO, SOUND=0)

    def test_c_opens_the_saver_settings_dialog(self):
        started = start("flxscr31.exe", "/c")
        if self.screen.wait_for_window(DIALOG_TITLE, 30) is None:
            finish(self, started)
            self.fail("no settings dialog appeared")
        # The launcher ends once the saver waits for input; the saver is closed well after that,
        # since under Wine two 16-bit tasks that end at the same moment can lock each other up
        # (here the launcher and the one that waits for the saver on its behalf).
        time.sleep(1)
        self.screen.close(DIALOG_TITLE)
        self.assertTrue(self.screen.wait_until_gone(DIALOG_TITLE, 15), "the dialog stayed")
        # Wine's 16-bit side ends once the saver it started has ended.
        finish(self, started)

    def test_s_brings_up_the_full_screen_saver_window(self):
        started = start("flxscr31.exe", "/s")
        geometry = self.screen.wait_for_window(SAVER_TITLE, 30)
        if geometry is None:
            finish(self, started)
            self.fail("the saver showed no window when the launcher started it")
        self.assertEqual(geometry, (0, 0) + self.screen.size())
        time.sleep(1)
        self.assertIsNotNone(self.screen.window(SAVER_TITLE), "the saver window went away by itself")
        self.close_by_moving_the_pointer()
        finish(self, started)

    def close_by_moving_the_pointer(self):
        """The saver ignores input while it warms up, then closes on the first mouse movement."""
        end = time.monotonic() + 30
        x = 100
        while time.monotonic() < end and self.screen.window(SAVER_TITLE) is not None:
            x = 300 - x
            move_pointer(x, 100)
            time.sleep(0.3)
        self.assertIsNone(self.screen.window(SAVER_TITLE), "the saver window stayed")


if __name__ == "__main__":
    WINE_RUN, LAUNCHER, DEMO = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
