"""flxtool play and floxa-troupe when the sound server stops answering (SIGSTOP) before they start
or while they play: each ends in its time, as it would with a server that answers, and says once
that it plays without sound where it could not open the device. The server is the test's own, so
that stopping it holds up no other program.

usage: test_stuck_sound.py FLXTOOL FLOXA_TROUPE DEMO_FLX"""

import os
import signal
import subprocess
import sys
import time
import unittest

from linux_support import e2e_support

FLXTOOL, HACK, DEMO = sys.argv[1:4]
# What a stuck server may add to a program's end: the device's wait for an opening (3 s), or
# the 1.5 s after which a stream that takes nothing is let go, and a busy machine's start-up.
SLACK_SECONDS = 5.0


def ended_within(process, seconds):
    """The exit code, or None when the process still runs after `seconds` (it is then killed)."""
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


class StuckServerTest(unittest.TestCase):
    def run_case(self, command, stop_after, end, seconds_to_end):
        """Starts `command` on a server of its own, stops the server `stop_after` seconds in (before
        the start when negative), and ends the program by `end` (None: it ends by itself)."""
        with e2e_support.PrivateSoundServer() as server:
            env = dict(server.env, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="x11")
            if stop_after < 0:
                server.stop_answering()
            started = time.monotonic()
            program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       text=True)
            if stop_after >= 0:
                time.sleep(stop_after)
                server.stop_answering()
            if end is not None:
                time.sleep(1.0)
                program.send_signal(end)
                started = time.monotonic()
            code = ended_within(program, seconds_to_end + SLACK_SECONDS + 20)
            took = time.monotonic() - started
            error = program.stderr.read()
        print(f"\n{os.path.basename(command[0])} {command[1]}: ended {took:.1f} s after "
              f"{'the start' if end is None else 'SIGTERM'}", file=sys.stderr)
        self.assertIsNotNone(code, "still running")
        self.assertEqual(code, 0, error)
        self.assertLess(took, seconds_to_end + SLACK_SECONDS)
        return error

    def test_play_ends_in_its_time(self):
        cases = [
            ("stopped 2 s in", 2.0),
            ("stopped before the start", -1),
        ]
        for name, stop_after in cases:
            with self.subTest(name):
                error = self.run_case([FLXTOOL, "play", DEMO, "--seconds", "4"], stop_after, None, 4)
                if stop_after < 0:
                    self.assertEqual(error.count("sound server does not answer"), 1, error)

    def test_troupe_ends_soon_after_sigterm(self):
        cases = [
            ("stopped while it plays", 2.0),
            ("stopped before the start", -1),
        ]
        for name, stop_after in cases:
            with self.subTest(name):
                self.run_case([HACK, "--file", DEMO, "--sound", "--count", "4"], stop_after, signal.SIGTERM, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
