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
    def test_demo_shows_a_window_of_a_size_people_look_at_with_frame_0_first(self):
        width, height, frames = frames_of(DEMO)
        # The displays here are of 100 DPI, whose own factor is 1: the 40 x 40 demo grows by 6,
        # the smallest factor that takes it to 240 pixels, as its exports do by default.
        self.assertEqual((width, height), (40, 40))
        grown = [np.repeat(np.repeat(f, 6, axis=0), 6, axis=1) for f in frames]
        screen = e2e_support.Screen()
        self.addCleanup(screen.display.close)
        player = subprocess.Popen([FLXTOOL, "play", DEMO, "--seconds", "3"], stderr=subprocess.PIPE, text=True,
                                  env=dict(os.environ, SDL_VIDEODRIVER="x11"))
        try:
            # Its title is the file's name.
            self.assertEqual(screen.wait_for_window("demo.flx", 15), (0, 0, 240, 240))
            first = None
            while first is None and player.poll() is None:
                shot = screen.pixels(0, 0, 240, 240)
                first = next((n for n, f in enumerate(grown) if np.array_equal(shot, f)), None)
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
            self.assertIsNotNone(screen.wait_for_window("escape.flx", 15))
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
        self.assertIsNone(screen.window("escape.flx"), "the window is gone")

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
                geometry = screen.wait_for_window("player.flx", 15)
                self.assertIsNotNone(geometry, "the player's window comes up")
                self.assertEqual(geometry, (0, 0, width * SCALE, height * SCALE))
                while player.poll() is None and screen.window("player.flx") is not None:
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


class PetTest(unittest.TestCase):
    """The window as the Windows player's pet: where --position puts it, above the others with
    --on-top, dragged by the left button, paused and resumed by Space with its sound going on."""

    def start(self, name, *options, seconds=6, env=None):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, name), 20)
        screen = e2e_support.Screen()
        self.addCleanup(screen.display.close)
        player = subprocess.Popen([FLXTOOL, "play", flx, "--seconds", str(seconds), *options], stderr=subprocess.PIPE,
                                  text=True, env=dict(env or os.environ, SDL_VIDEODRIVER="x11"))
        self.addCleanup(lambda: player.poll() is None and (player.kill(), player.wait()))
        self.assertIsNotNone(screen.wait_for_window(name, 15), "the window comes up, named as the file")
        return flx, screen, player

    def finish(self, player):
        _, error = player.communicate(timeout=30)
        self.assertEqual(player.returncode, 0, error)

    def test_position_on_top_and_drag(self):
        _, screen, player = self.start("drag.flx", "--mute", "--position", "40,30", "--on-top", "--scale", "2",
                                       seconds=12)
        self.assertEqual(screen.window("drag.flx"), (40, 30, 60, 40))
        state = subprocess.run(["xprop", "-id", str(screen._find("drag.flx").id), "_NET_WM_STATE"],
                               capture_output=True, text=True, timeout=30).stdout
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        time.sleep(0.5)  # the window takes the pointer's events once it has shown its first frame
        subprocess.run(["xdotool", "mousemove", "50", "40"], check=True, timeout=30)
        # Taken 10, 10 into the window and carried 100 px right and down: that point stays under
        # the pointer. The moves are relative ones, as a mouse makes them; an absolute move warps
        # the pointer, and a warp does not renew SDL's idea of where the pointer is. In one burst
        # the player sees all the steps at once; step by step, as a busy xdotool sends them, the
        # window has caught up with each step before the next comes.
        drags = [("in one burst", [], (140, 130)), ("step by step", ["sleep", "0.3"], (240, 230))]
        for how, pause, dropped in drags:
            with self.subTest(how):
                step = ["mousemove_relative", "50", "50", *pause]
                subprocess.run(["xdotool", "mousedown", "1", *pause, *step, *step, "mouseup", "1"],
                               check=True, timeout=30)
                deadline = time.monotonic() + 5
                while screen.window("drag.flx") != (*dropped, 60, 40) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(screen.window("drag.flx"), (*dropped, 60, 40))
        # Let go, the window stays where it was put down while the pointer moves on.
        subprocess.run(["xdotool", "mousemove_relative", "30", "30"], check=True, timeout=30)
        time.sleep(0.3)
        self.assertEqual(screen.window("drag.flx"), (240, 230, 60, 40), "the window stays once let go")
        self.finish(player)

    def test_space_holds_the_frame_while_the_sound_goes_on(self):
        flx = make_fixture(MAKEFIXTURE, "player", os.path.join(TMP, "pause.flx"), 20)
        width, height, frames = frames_of(flx)
        loop = as_floats(clips_at_44100(FLXTOOL, flx, os.path.join(TMP, "pause-clips"))["loop"])
        with e2e_support.null_sink("floxa_linux_play") as sink, e2e_support.recording(sink) as recorded:
            _, screen, player = self.start("pause.flx", env=dict(os.environ, PULSE_SINK=sink,
                                                                 SDL_AUDIODRIVER="pulseaudio"))
            time.sleep(1.5)
            subprocess.run(["xdotool", "mousemove", "10", "10", "key", "space"], check=True, timeout=30)
            time.sleep(0.5)  # the key's way to the window
            held = {screen.pixels(0, 0, width, height).tobytes()}
            paused = time.monotonic()
            while time.monotonic() - paused < 2.0:  # six periods of 340 ms
                held.add(screen.pixels(0, 0, width, height).tobytes())
                time.sleep(0.05)
            self.assertEqual(len(held), 1, "the frame holds while paused")
            subprocess.run(["xdotool", "key", "space"], check=True, timeout=30)
            resumed = set()
            started = time.monotonic()
            while len(resumed) < 2 and time.monotonic() - started < 2.0:
                resumed.add(screen.pixels(0, 0, width, height).tobytes())
                time.sleep(0.05)
            self.assertGreaterEqual(len(resumed), 2, "it steps again once resumed")
            self.finish(player)
        loop_passes, chunks = e2e_support.passes(recorded(), loop)
        whole = [p for p in loop_passes if e2e_support.complete(p.heard, chunks)]
        # Six seconds less the start clip and the hand-over hold some 12 passes of 0.42 s; a loop
        # that stopped for the two seconds paused would give 7 at most.
        self.assertGreaterEqual(len(whole), 10, loop_passes)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
