"""flxtool play on the X display with the sound server's null sink: the window of the frame's size
times the scale, frame 0 first and then the sequence with its loop, read back from the screen; and
the clips recorded in order, the loop's passes without a gap, the end clip whole.

usage: test_play_screen.py FLXTOOL MAKEFIXTURE DEMO_FLX"""

import os
import subprocess
import sys
import time
import unittest

import numpy as np

from linux_support import clips_at_44100, e2e_support, make_fixture

FLXTOOL, MAKEFIXTURE, DEMO = sys.argv[1:4]
TMP = e2e_support.temporary_folder("floxa_play_screen_")
SCALE = 2
# The fixture shows frame 0, then the sequence 2 3 1 4 and its loop from entry 1, 340 ms a frame.
SHOWN = [0, 2, 3, 1, 4] + [3, 1, 4] * 10


def as_floats(pcm):
    return (np.frombuffer(pcm, dtype=np.uint8).astype(np.float64) - 128.0) / 128.0


def frames_of(flx):
    store = flx + ".store"
    subprocess.run([FLXTOOL, "frames", flx, "--raw", store], check=True, capture_output=True, timeout=60)
    return e2e_support.read_animation(flx, store)


class PlayScreenTest(unittest.TestCase):
    def test_demo_shows_a_window_of_the_frames_size_with_frame_0_first(self):
        width, height, frames = frames_of(DEMO)
        screen = e2e_support.Screen()
        self.addCleanup(screen.display.close)
        player = subprocess.Popen([FLXTOOL, "play", DEMO, "--seconds", "3"], stderr=subprocess.PIPE, text=True,
                                  env=dict(os.environ, SDL_VIDEODRIVER="x11"))
        try:
            # The displays here are of 100 DPI, where the default factor is 1.
            self.assertEqual(screen.wait_for_window("FLOXA", 15), (0, 0, width, height))
            first = None
            while first is None and player.poll() is None:
                shot = screen.pixels(0, 0, width, height)
                first = next((n for n, f in enumerate(frames) if np.array_equal(shot, f)), None)
            self.assertEqual(first, 0, "the first picture is frame 0")
            _, error = player.communicate(timeout=30)
        finally:
            if player.poll() is None:
                player.kill()
                player.wait()
        self.assertEqual(player.returncode, 0, error)

    def test_escape_closes_the_window(self):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, "escape.flx"), 20)
        screen = e2e_support.Screen()
        self.addCleanup(screen.display.close)
        player = subprocess.Popen([FLXTOOL, "play", flx, "--mute"], stderr=subprocess.PIPE, text=True,
                                  env=dict(os.environ, SDL_VIDEODRIVER="x11"))
        try:
            self.assertIsNotNone(screen.wait_for_window("FLOXA", 15))
            time.sleep(0.5)
            # Through the X server, as a keyboard types it, with the pointer over the window,
            # where the focus follows it.
            subprocess.run(["xdotool", "mousemove", "10", "10", "key", "Escape"], check=True, timeout=30)
            _, error = player.communicate(timeout=10)
        finally:
            if player.poll() is None:
                player.kill()
                player.wait()
        self.assertEqual(player.returncode, 0, error)
        self.assertIsNone(screen.window("FLOXA"), "the window is gone")

    def test_window_frames_and_sound(self):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, "player.flx"), 20)
        width, height, frames = frames_of(flx)
        grown = [np.repeat(np.repeat(f, SCALE, axis=0), SCALE, axis=1) for f in frames]
        clips = clips_at_44100(FLXTOOL, flx, os.path.join(TMP, "clips"))
        screen = e2e_support.Screen()
        self.addCleanup(screen.display.close)

        seen = []
        with e2e_support.null_sink("floxa_linux_play") as sink, e2e_support.recording(sink) as recorded:
            env = dict(os.environ, PULSE_SINK=sink, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="x11")
            player = subprocess.Popen([FLXTOOL, "play", flx, "--seconds", "4", "--scale", str(SCALE)], env=env,
                                      stderr=subprocess.PIPE, text=True)
            try:
                geometry = screen.wait_for_window("FLOXA", 15)
                self.assertIsNotNone(geometry, "the player's window comes up")
                self.assertEqual(geometry, (0, 0, width * SCALE, height * SCALE))
                while player.poll() is None and screen.window("FLOXA") is not None:
                    try:
                        shot = screen.pixels(0, 0, width * SCALE, height * SCALE)
                    except Exception:  # the window went as we looked
                        break
                    matches = [n for n, f in enumerate(grown) if np.array_equal(shot, f)]
                    if matches and (not seen or seen[-1] != matches[0]):
                        seen.append(matches[0])
                    time.sleep(0.02)
                _, error = player.communicate(timeout=30)
            finally:
                if player.poll() is None:
                    player.kill()
                    player.wait()
            self.assertEqual(player.returncode, 0, error)
        recording = recorded()

        self.assertEqual(seen, SHOWN[:len(seen)], "frame 0 first, then the sequence and its loop")
        self.assertGreaterEqual(len(seen), 8, "four seconds show the loop round at least once")

        start, loop, end = (as_floats(clips[name]) for name in ("start", "loop", "end"))
        start_passes, start_chunks = e2e_support.passes(recording, start)
        loop_passes, loop_chunks = e2e_support.passes(recording, loop)
        end_passes, end_chunks = e2e_support.passes(recording, end)
        self.assertEqual(len(start_passes), 1, start_passes)
        self.assertTrue(e2e_support.complete(start_passes[0].heard, start_chunks, from_the_start=False))
        self.assertEqual(len(end_passes), 1, end_passes)
        self.assertTrue(e2e_support.complete(end_passes[0].heard, end_chunks), "the end clip is heard whole")
        whole = [p for p in loop_passes if e2e_support.complete(p.heard, loop_chunks)]
        self.assertGreaterEqual(len(whole), 5, loop_passes)
        self.assertLess(start_passes[0].first, loop_passes[0].first)
        self.assertLess(loop_passes[-1].first, end_passes[0].first)
        # Back to back: each pass starts where the one before it ends, within 20 ms. The device
        # stays open from clip to clip, so no new stream's start-up lies between them either.
        for before, after in zip(whole, whole[1:]):
            self.assertLess(abs(after.first - before.first - len(loop)), 0.02 * e2e_support.RATE,
                            f"a gap in the loop at {before.first / e2e_support.RATE:.2f} s")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
