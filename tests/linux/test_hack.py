"""floxa-troupe, the troupe as an XScreenSaver hack: in a window of ours named by -window-id, and
in the real XScreenSaver on an Xvfb of the test's own, activated and deactivated by
xscreensaver-command. Figures are read back from the screen: whole, none touching, and gone with
the hack.

usage: test_hack.py FLOXA_TROUPE MAKEFIXTURE"""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from linux_support import (e2e_support, figures, figures_seen, hack_processes, make_fixture, own_xvfb, screen_of, stop,
                           wait_until)

HACK, MAKEFIXTURE = map(os.path.abspath, sys.argv[1:3])
TMP = e2e_support.temporary_folder("floxa_hack_")
os.chmod(TMP, 0o755)  # XScreenSaver runs as another user when the test runs as root
# The saver fixture: 24 x 16 figures each of one bright colour on black. The displays here are
# of 100 DPI, where figures grow by 1.
FIGURE = (24, 16)


class WindowIdTest(unittest.TestCase):
    """The hack paints into a window that another program owns and names by its id."""

    def test_paints_figures_into_our_window(self):
        from Xlib import X, display
        flx = make_fixture(MAKEFIXTURE, "saver", os.path.join(TMP, "window.flx"))
        d = display.Display()
        screen = d.screen()
        ours = screen.root.create_window(100, 80, 400, 300, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                         background_pixel=screen.black_pixel)
        ours.set_wm_name("floxa-hack-host")
        ours.map()
        d.sync()
        hack = subprocess.Popen([HACK, "-window-id", hex(ours.id), "--file", flx, "--count", "12"],
                                stderr=subprocess.PIPE, text=True)
        try:
            shots = e2e_support.Screen()
            found = figures_seen(lambda: shots.pixels(100, 80, 400, 300), *FIGURE, 6)
            self.assertGreaterEqual(len(found), 6, "most of twelve figures find room in 400 x 300")
            self.assertLessEqual(len(found), 12)
            # Nothing outside our window: the hack paints only in the window it was given.
            whole = shots.pixels(0, 0, 600, 460)
            whole[80:380, 100:500] = 0
            self.assertEqual(figures(whole, *FIGURE), [])
            # The figures step: the picture changes from tick to tick.
            before = shots.pixels(100, 80, 400, 300)
            self.assertTrue(wait_until(lambda: (shots.pixels(100, 80, 400, 300) != before).any(), 5))
            figures(shots.pixels(100, 80, 400, 300), *FIGURE)  # still whole and apart
            shots.display.close()
        finally:
            hack.send_signal(signal.SIGTERM)
            _, error = hack.communicate(timeout=20)
            ours.destroy()
            d.close()
        self.assertEqual(hack.returncode, 0, error)

    def test_refusals(self):
        cases = [
            (["--count"], 2, "usage: floxa-troupe"),
            (["--count", "-1"], 2, "usage: floxa-troupe"),
            (["-window-id", "0"], 2, "usage: floxa-troupe"),
            (["-window-id", "0x12zz"], 2, "usage: floxa-troupe"),
            (["--colour"], 2, "usage: floxa-troupe"),
            # A window id naming no window: one line, not an X error.
            (["--file", make_fixture(MAKEFIXTURE, "saver", os.path.join(TMP, "r.flx")), "-window-id", "0x7ffffff0"],
             1, "no such window"),
        ]
        for args, code, text in cases:
            with self.subTest(args=args):
                run = subprocess.run([HACK, *args], capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(text, run.stderr)


class MonitorsTest(unittest.TestCase):
    """-root over two monitors of different sizes, as Xinerama reports them (the RandR monitors
    that tools/scripts/dualmonitors.py declares): each figure wholly on one of them, none in the
    gap below the smaller one, none across the edge between them."""

    def test_figures_stand_on_one_monitor_each(self):
        xvfb, name = own_xvfb("1824x768x24")
        hack = None
        try:
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "scripts",
                                  "dualmonitors.py")
            made = subprocess.run([sys.executable, script], env=dict(os.environ, DISPLAY=name), capture_output=True,
                                  text=True, timeout=60)
            self.assertEqual(made.returncode, 0, made.stderr)
            flx = make_fixture(MAKEFIXTURE, "saver", os.path.join(TMP, "monitors.flx"))
            hack = subprocess.Popen([HACK, "-root", "--file", flx, "--count", "64"], env=dict(os.environ, DISPLAY=name),
                                    stderr=subprocess.PIPE, text=True)
            shots = screen_of(name)
            try:
                seen = set()
                for _ in range(8):
                    found = figures(shots.pixels(0, 0, 1824, 768), *FIGURE)
                    self.assertGreaterEqual(len(found), 48, "64 figures have room on both monitors, most at once")
                    w, h = FIGURE
                    for x, y in found:
                        # Never on a monitor's last column or row, as the Windows saver places.
                        on_main = x + w < 1024 and y + h < 768
                        on_side = x >= 1024 and x + w < 1824 and y + h < 600
                        self.assertTrue(on_main or on_side, f"a figure at {x}, {y} is on no one monitor")
                        seen.add("side" if on_side else "main")
                    time.sleep(0.25)
                self.assertEqual(seen, {"main", "side"}, "both monitors get figures")
            finally:
                shots.display.close()
        finally:
            if hack is not None:
                hack.terminate()
                hack.communicate(timeout=20)
            stop(xvfb)
        self.assertEqual(hack.returncode, 0)


class XScreenSaverTest(unittest.TestCase):
    """The hack as XScreenSaver runs it: listed in a configuration of ours, started on activation
    in XScreenSaver's window, and gone after deactivation."""

    def setUp(self):
        if shutil.which("xscreensaver") is None:
            self.skipTest("xscreensaver is not installed")
        self.xvfb, self.display = own_xvfb("800x600x24")
        self.home = os.path.join(TMP, "home")
        os.makedirs(self.home, exist_ok=True)
        self.flx = make_fixture(MAKEFIXTURE, "saver", os.path.join(TMP, "xscreensaver.flx"))
        # XScreenSaver runs no hack as root: as root the test runs it as nobody, with a copy of the
        # hack where nobody can reach it (a build tree under /root is closed to it).
        hack = HACK
        self.as_user = []
        if os.geteuid() == 0:
            self.as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
            hack = shutil.copy2(HACK, os.path.join(TMP, "floxa-troupe"))
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                    "timeout: 1:00:00\ndpmsEnabled: False\n"
                    f'programs: "FLOXA" {hack} --file {self.flx} --count 16 --root \\n\n')
        if self.as_user:
            shutil.chown(self.home, "nobody")
            shutil.chown(os.path.join(self.home, ".xscreensaver"), "nobody")
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home)
        self.env.pop("XSCREENSAVER_WINDOW", None)
        # Its log (-verbose) tells why a hack did not start.
        self.log = open(os.path.join(TMP, "xscreensaver.log"), "w")
        self.daemon = subprocess.Popen([*self.as_user, "xscreensaver", "-no-splash", "-verbose"], env=self.env,
                                       stdout=self.log, stderr=subprocess.STDOUT, cwd=self.home)

    def tearDown(self):
        stop(self.daemon)
        stop(self.xvfb)
        self.log.close()

    def daemon_log(self):
        with open(self.log.name) as f:
            return f.read()[-3000:]

    def command(self, *args):
        return subprocess.run([*self.as_user, "xscreensaver-command", *args], env=self.env, capture_output=True,
                              text=True, timeout=30, cwd=self.home)

    def test_activate_shows_figures_and_deactivate_ends_the_hack(self):
        # The daemon answers once it is up, which on two busy cores took more than 20 s once.
        last = {}

        def answers():
            last["time"] = self.command("-time")
            return last["time"].returncode == 0

        wait_until(lambda: self.daemon.poll() is not None or answers(), 60)
        self.assertIsNone(self.daemon.poll(), "the daemon exited before it answered\n" + self.daemon_log())
        self.assertEqual(last["time"].returncode, 0, self.daemon_log() + last["time"].stderr)
        self.assertEqual(self.command("-activate").returncode, 0)
        self.assertTrue(wait_until(lambda: hack_processes(self.flx), 20), self.daemon_log())
        shots = screen_of(self.display)
        try:
            found = figures_seen(lambda: shots.pixels(0, 0, 800, 600), *FIGURE, 12)
            self.assertGreaterEqual(len(found), 12, "sixteen figures find room on 800 x 600, most at once")
            # Step after step the figures stay whole and apart.
            for _ in range(5):
                time.sleep(0.3)
                figures(shots.pixels(0, 0, 800, 600), *FIGURE)
        finally:
            shots.display.close()
        self.assertEqual(self.command("-deactivate").returncode, 0)
        # XScreenSaver ends the hack with SIGTERM, and it leaves at once when it plays no sound.
        self.assertTrue(wait_until(lambda: not hack_processes(self.flx), 15), "the hack is gone after deactivation")
        # The screen is the desktop's again: no figure is left on it.
        shots = screen_of(self.display)
        try:
            self.assertTrue(wait_until(lambda: figures(shots.pixels(0, 0, 800, 600), *FIGURE) == [], 10))
        finally:
            shots.display.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
