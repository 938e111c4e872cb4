"""The player when the sound server stops answering, at every point of its sound's life: before it
starts, while the start clip plays, during the loop, at the moment it is closed, and during the end
clip. In each the window plays on or goes as asked, and the process ends within one bound after
the close: the end clip and its grace when the server stops during that clip, less elsewhere,
where no call into the device is waited for more than a few seconds. The server is one of the
test's own, so that stopping it holds up no other program."""

import subprocess
import sys
import time
import unittest

import e2e_support as e2e

TOOLS = None
END_CLIP_SECONDS = 3.0
GRACE_SECONDS = 2.0
# The clip had at most END_CLIP_SECONDS to go when the server stopped; Wine's start-up of the wait
# and the process end add a few seconds on a busy machine.
BOUND_SECONDS = END_CLIP_SECONDS + GRACE_SECONDS + 8

# (phase, seconds after the window shows at which the server stops, None: before the player starts;
#  seconds from then to the close; True when the server stops after the close instead)
PHASES = [
    ("before the start", None, 1.0, False),
    ("during the start clip", 0.1, 1.0, False),  # the start clip lasts 0.5 s
    ("during the loop", 1.5, 1.0, False),
    ("at the close", 1.5, 0.05, True),
    ("during the end clip", 1.5, 1.0, True),
]


class ServerStopsAnswering(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("longend", e2e.temporary_folder("floxa_stuck_flx_"))
        cls.screen = e2e.Screen()

    def run_phase(self, stop_at, wait, after_close):
        with e2e.PrivateSoundServer() as server:
            if stop_at is None:
                server.stop_answering()
            player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), self.flx], env=server.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            closing = None
            try:
                # Stopped before the start, the player gives up on the device's first answer first.
                self.assertIsNotNone(self.screen.wait_for_window("FLOXA", 30), "the player's window did not come")
                if stop_at is not None and not after_close:
                    time.sleep(stop_at)
                    server.stop_answering()
                time.sleep(stop_at if after_close else wait)
                closing = subprocess.Popen([TOOLS.wine_run, TOOLS.path("sendcommand.exe"), "FloxaForWin32", "close"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                closed = time.monotonic()
                if after_close:
                    time.sleep(wait)
                    server.stop_answering()
                try:
                    exit_code = player.wait(timeout=BOUND_SECONDS + 20)
                except subprocess.TimeoutExpired:
                    exit_code = None
                took = time.monotonic() - closed
                gone = self.screen.window("FLOXA") is None
            finally:
                if player.poll() is None:
                    player.kill()
                    player.wait()
                if closing is not None:
                    closing.wait(timeout=30)
        return exit_code, took, gone

    def test_the_player_ends_within_the_bound_in_every_phase(self):
        for phase, stop_at, wait, after_close in PHASES:
            with self.subTest(phase):
                exit_code, took, gone = self.run_phase(stop_at, wait, after_close)
                print(f"\n{phase}: the player ended {took:.1f} s after the close", file=sys.stderr)
                self.assertIsNotNone(exit_code, "the player was still running")
                self.assertEqual(exit_code, 0)
                self.assertTrue(gone, "its window is gone")
                self.assertLess(took, BOUND_SECONDS, took)


if __name__ == "__main__":
    e2e.main(globals())
