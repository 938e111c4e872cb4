"""tools/scripts/demo.sh as a newcomer runs it in a terminal with a display: a line for each step and
nothing else, the player's window on the X display, and Ctrl-C (SIGINT to the terminal's
foreground group) ending the player and the script at once. It runs in a copy of the tests' prefix
under a cache folder of its own, so that the prefix demo.sh would use is never touched."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import e2e_support as e2e

TOOLS = None
BUILD = None  # the Windows build tree
SOURCE = None


class DemoScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global SOURCE
        SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(TOOLS.wine_run))))
        if os.path.realpath(BUILD) != os.path.realpath(os.path.join(SOURCE, "build", "windows")):
            raise unittest.SkipTest("demo.sh builds build/windows; this tree is " + BUILD)
        cls.cache = tempfile.mkdtemp(prefix="floxa-demo-cache-")
        cls.prefix = os.path.join(cls.cache, "floxa-wine")
        copied = subprocess.run(["bash", "-c", 'source "$0"; floxa_copy_prefix "$1" "$2"',
                                 os.path.join(SOURCE, "tools", "scripts", "prefixcopy.sh"),
                                 os.environ["WINEPREFIX"], cls.prefix], capture_output=True, text=True, timeout=300)
        assert copied.returncode == 0, copied.stderr
        cls.env = dict(os.environ, XDG_CACHE_HOME=cls.cache)
        cls.env.pop("WINEPREFIX")
        cls.screen = e2e.Screen()

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=dict(cls.env, WINEPREFIX=cls.prefix), timeout=60)
        shutil.rmtree(cls.cache, ignore_errors=True)
        cls.screen.display.close()

    def test_ctrl_c_while_it_plays_ends_the_player_and_the_script(self):
        out = tempfile.TemporaryFile("w+")
        # A terminal's Ctrl-C goes to its foreground process group: the script and what it started.
        demo = subprocess.Popen(["bash", os.path.join(SOURCE, "tools", "scripts", "demo.sh")], env=self.env,
                                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            self.assertIsNotNone(self.screen.wait_for_window("FLOXA", 120), "the player's window did not come")
            time.sleep(1)
            os.killpg(demo.pid, signal.SIGINT)
            self.assertEqual(demo.wait(timeout=20), 130)
            self.assertTrue(self.screen.wait_until_gone("FLOXA", 5))
            # Nothing of the prefix runs on: its server leaves once the last program has.
            subprocess.run(["wineserver", "-w"], env=dict(self.env, WINEPREFIX=self.prefix), timeout=30)
        finally:
            if demo.poll() is None:
                os.killpg(demo.pid, signal.SIGKILL)
                demo.wait()
        out.seek(0)
        lines = out.read().splitlines()
        # The packages and the prefix are there already: the build is the one step left to say.
        self.assertEqual(lines[0], "building…")
        self.assertTrue(lines[1].startswith("Playing ") and lines[1].endswith("or press Ctrl-C."), lines)
        self.assertEqual(len(lines), 2, lines)


if __name__ == "__main__":
    e2e.main(globals(), "BUILD")
