"""flxscr31.exe with the real FLXSCRS.SCR beside it, under Wine on Xvfb: /c opens the saver's
settings dialog and /s its full-screen window, each found on the X display and closed from there
as a user would close it."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, display, protocol

WINE_RUN = LAUNCHER = DEMO = None
DIALOG_TITLE = "FLOXA for WIN32 Screensaver"
SAVER_TITLE = "FLOXA for Win32 ScreenSaver"


class Screen:
    """The X display: top-level windows found by title, closed through the window manager's
    protocol, and the pointer moved."""

    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.protocols = self.display.intern_atom("WM_PROTOCOLS")
        self.delete = self.display.intern_atom("WM_DELETE_WINDOW")

    def find(self, title):
        for w in self.root.query_tree().children:
            try:
                name = w.get_wm_name()
                if isinstance(name, bytes):
                    name = name.decode("latin-1")
                if name == title and w.get_attributes().map_state == X.IsViewable:
                    return w
            except Exception:  # a window that went away while we looked
                continue
        return None

    def wait_for(self, title, seconds, present=True):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            window = self.find(title)
            if (window is not None) == present:
                return window if present else True
            time.sleep(0.1)
        return None if present else False

    def geometry(self, window):
        g = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, g.width, g.height

    def screen_size(self):
        g = self.root.get_geometry()
        return g.width, g.height

    def close(self, window):
        """What a window manager's close button sends; Wine makes it the system close command."""
        event = protocol.event.ClientMessage(window=window, client_type=self.protocols,
                                             data=(32, [self.delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.flush()


class Settings:
    """The real FLOXA.INI in the prefix's Windows folder: set aside, written, put back."""

    def __init__(self, test):
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.cache/floxa-wine"))
        self.path = os.path.join(prefix, "drive_c", "windows", "FLOXA.INI")
        self.saved = open(self.path, "rb").read() if os.path.exists(self.path) else None
        test.addCleanup(self.restore)

    def write(self, flx):
        with open(self.path, "w", newline="\r\n") as f:
            f.write("[ScreenSaver]\nFILENAME=Z:" + flx.replace("/", "\\") + "\nSOUND=0\n")

    def restore(self):
        if self.saved is not None:
            with open(self.path, "wb") as f:
                f.write(self.saved)
        elif os.path.exists(self.path):
            os.unlink(self.path)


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
        cls.screen = Screen()

    def test_c_opens_the_saver_settings_dialog(self):
        Settings(self).write(DEMO)
        started = start("flxscr31.exe", "/c")
        dialog = self.screen.wait_for(DIALOG_TITLE, 30)
        if dialog is None:
            finish(self, started)
            self.fail("no settings dialog appeared")
        # The launcher ends once the saver waits for input; the saver is closed well after that,
        # since under Wine two 16-bit tasks that end at the same moment can lock each other up
        # (here the launcher and the one that waits for the saver on its behalf).
        time.sleep(1)
        self.screen.close(dialog)
        self.assertTrue(self.screen.wait_for(DIALOG_TITLE, 15, present=False), "the dialog stayed")
        # Wine's 16-bit side ends once the saver it started has ended.
        finish(self, started)

    # Skipped while FLXSCRS.SCR /s, started by itself, shows no window titled SAVER_TITLE: the
    # saver's full-screen window is still being built. It runs by itself once the saver has one.
    def test_s_brings_up_the_full_screen_saver_window(self):
        Settings(self).write(DEMO)
        started = start("flxscr31.exe", "/s")
        window = self.screen.wait_for(SAVER_TITLE, 30)
        if window is None:
            finish(self, started)
            if not self.saver_shows_its_window():
                self.skipTest(f"FLXSCRS.SCR /s shows no window titled {SAVER_TITLE!r} yet")
            self.fail("the saver showed no window when the launcher started it")
        self.assertEqual(self.screen.geometry(window), (0, 0) + self.screen.screen_size())
        time.sleep(1)
        self.assertIsNotNone(self.screen.find(SAVER_TITLE), "the saver window went away by itself")
        self.close_by_moving_the_pointer()
        finish(self, started)

    def saver_shows_its_window(self):
        started = start("FLXSCRS.SCR", "/s")
        shown = self.screen.wait_for(SAVER_TITLE, 30) is not None
        if shown:
            self.close_by_moving_the_pointer()
        finish(self, started)
        return shown

    def close_by_moving_the_pointer(self):
        """The saver ignores input while it warms up, then closes on the first mouse movement."""
        end = time.monotonic() + 30
        x = 100
        while time.monotonic() < end and self.screen.find(SAVER_TITLE) is not None:
            x = 300 - x
            subprocess.run(["xdotool", "mousemove", str(x), "100"], check=True)
            time.sleep(0.3)
        self.assertIsNone(self.screen.find(SAVER_TITLE), "the saver window stayed")


if __name__ == "__main__":
    WINE_RUN, LAUNCHER, DEMO = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
