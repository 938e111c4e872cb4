"""The player closing while its end clip plays and the sound server stops answering: it lets the
clip go once the clip and its grace are over, and the process ends. The server is one of the
test's own, so that stopping it holds up no other program."""

import os
import subprocess
import sys
import time
import unittest

import e2e_support as e2e

TOOLS = None
END_CLIP_SECONDS = 3.0
GRACE_SECONDS = 2.0


class ServerStopsDuringTheEndClip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = e2e.temporary_folder("floxa_stuck_flx_")
        cls.flx = os.path.join(cls.dir, "longend.flx")
        made = TOOLS.run("makefixture.exe", "longend", cls.flx)
        assert made.returncode == 0, made.stderr
        screen = e2e.Screen()
        with e2e.PrivateSoundServer() as server:
            player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx], env=server.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                assert screen.wait_for_window("FLOXA", 30), "the player's window did not come"
                time.sleep(1.5)  # the start clip, then the loop
                closing = subprocess.Popen([TOOLS.wine_run, TOOLS.path("sendcommand.exe"), "FloxaForWin32", "close"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1.0)  # into the end clip
                server.stop_answering()
                stopped = time.monotonic()
                try:
                    cls.exit_code = player.wait(timeout=END_CLIP_SECONDS + GRACE_SECONDS + 20)
                except subprocess.TimeoutExpired:
                    cls.exit_code = None
                cls.took = time.monotonic() - stopped
                closing.wait(timeout=30)
            finally:
                if player.poll() is None:
                    player.kill()
                    player.wait()

    def test_the_player_ends_after_the_clip_and_its_grace(self):
        print(f"\nthe player ended {self.took:.1f} s after the server stopped", file=sys.stderr)
        self.assertIsNotNone(self.exit_code, "the player was still running")
        self.assertEqual(self.exit_code, 0)
        # The clip had at most END_CLIP_SECONDS to go when the server stopped; Wine's start-up of
        # the wait and the process end add a few seconds on a busy machine.
        self.assertLess(self.took, END_CLIP_SECONDS + GRACE_SECONDS + 8, self.took)


if __name__ == "__main__":
    wine_run, bin_dir = sys.argv[1], sys.argv[2]
    TOOLS = e2e.Tools(wine_run, bin_dir)
    unittest.main(argv=sys.argv[:1], verbosity=2)
