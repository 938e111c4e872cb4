"""flxtool play's sound as SDL's disk driver writes it, byte for byte: the start clip, silence
until the hand-over tick, the loop clip back to back without a byte between passes, silence, the
end clip whole, silence. The window goes to SDL's offscreen driver.

usage: test_play_disk.py FLXTOOL MAKEFIXTURE"""

import os
import subprocess
import sys
import unittest

from linux_support import clips_at_44100, e2e_support, make_fixture

FLXTOOL, MAKEFIXTURE = sys.argv[1:3]
TMP = e2e_support.temporary_folder("floxa_play_disk_")
BUFFER = 2048  # bytes in one of the device's buffers: samples of 8-bit mono


def leading(data, value):
    """How many bytes at the start of `data` equal `value`."""
    n = 0
    while n < len(data) and data[n] == value:
        n += 1
    return n


def common_prefix(a, b):
    n = 0
    while n < min(len(a), len(b)) and a[n] == b[n]:
        n += 1
    return n


class PlayDiskTest(unittest.TestCase):
    def play(self, name, *options, seconds=3):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, name + ".flx"), 6)
        out = os.path.join(TMP, name + ".raw")
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out, SDL_VIDEODRIVER="offscreen")
        run = subprocess.run([FLXTOOL, "play", flx, "--seconds", str(seconds), *options], env=env,
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(out, "rb") as f:
            return flx, f.read()

    def test_clips_in_order_loop_without_gap_end_whole(self):
        flx, data = self.play("order")
        clips = clips_at_44100(FLXTOOL, flx, os.path.join(TMP, "order-clips"))
        start, loop, end = clips["start"], clips["loop"], clips["end"]
        # The device opens paused and is started at once, with the start clip queued; a busy
        # machine can let SDL write a buffer or two of the paused device's silence first.
        opening = leading(data, 128) - leading(start, 128)
        self.assertTrue(0 <= opening <= 44100 * 0.2 and opening % BUFFER == 0,
                        f"{opening} bytes before the start clip, not whole buffers of silence")
        data = data[opening:]
        self.assertEqual(data[:len(start)], start, "the stream begins with the start clip")
        rest = data[len(start):]
        # The loop and end clips found by their own bytes; what lies between must be silence or
        # whole copies of the loop clip.
        end_at = rest.rfind(end)
        self.assertGreater(end_at, 0, "the end clip is played whole")
        after = rest[end_at + len(end):]
        self.assertEqual(after, bytes([128]) * len(after), "only silence follows the end clip")
        between = rest[:end_at]
        # Silence until the hand-over tick: it waits one tick of 102 ms at most, and SDL's device
        # hands the start clip back within a buffer or two of 46 ms.
        waited = between.find(loop)
        self.assertGreaterEqual(waited, 0, "the loop clip plays whole")
        self.assertEqual(leading(between, 128), waited + leading(loop, 128), "silence, then the loop clip")
        self.assertLess(waited, 44100 * 0.35)
        at = waited
        passes = 0
        while between[at:at + len(loop)] == loop:
            passes += 1
            at += len(loop)
        # One unbroken run of passes: a byte between two of them would end the run here.
        self.assertGreaterEqual(passes, 4, "the loop clip goes round, pass after pass, for the seconds played")
        # Closing cuts off the pass that plays; silence follows until the end clip.
        cut = common_prefix(between[at:], loop)
        self.assertLess(cut, len(loop))
        tail = between[at + cut:]
        self.assertEqual(tail, bytes([128]) * len(tail), f"only silence after {passes} passes and {cut} bytes")
        # About as many passes as three seconds hold after the start clip.
        seconds = (opening + len(start) + waited + passes * len(loop) + cut) / 44100
        self.assertGreater(seconds, 2.5)
        self.assertLess(seconds, 3.6)

    def test_mute_opens_no_device(self):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, "mute.flx"), 6)
        out = os.path.join(TMP, "mute.raw")
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out, SDL_VIDEODRIVER="offscreen")
        run = subprocess.run([FLXTOOL, "play", flx, "--seconds", "1", "--mute"], env=env, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(os.path.exists(out))


class PlayUsageTest(unittest.TestCase):
    def test_refusals(self):
        bad = os.path.join(TMP, "bad.flx")
        with open(bad, "wb") as f:
            f.write(b"FLXDAT" + bytes(20))
        gif = os.path.join(TMP, "ball.gif")  # what an artist has before pack: play says so
        with open(gif, "wb") as f:
            f.write(b"GIF89a" + bytes(200))
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
        cases = [
            ([gif, "--seconds", "1"], 1, "; it is a GIF, which pack makes an animation of: flxtool pack -o OUT.flx IN.gif\n"),
            (["--seconds=1", "--", gif], 1, "ball.gif: refused: magic"),
            ([], 2, "Try 'flxtool play --help'"),
            (["x.flx", "--scale", "0"], 2, "Try 'flxtool play --help'"),
            (["x.flx", "--seconds"], 2, "Try 'flxtool play --help'"),
            (["x.flx", "--loud"], 2, "Try 'flxtool play --help'"),
            (["x.flx", "--position", "40"], 2, "the position is X,Y"),
            (["x.flx", "--position", "40,30,2"], 2, "the position is X,Y"),
            (["x.flx", "--position", "40,32768"], 2, "the position is X,Y"),
            ([bad, "--seconds", "1"], 1, "bad.flx: refused"),
        ]
        for args, code, text in cases:
            with self.subTest(args=args):
                run = subprocess.run([FLXTOOL, "play", *args], env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(text, run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
