"""flxwin.exe as a user starts it, under Wine on Xvfb: its window read back from the X display
and its sound recorded from a null sink of the test's own."""

import os
import shutil
import subprocess
import sys
import time
import unittest

import numpy as np

import e2e_support as e2e

TOOLS = None
SEQUENCE, LOOP_START = [2, 3, 1, 4], 1
PERIOD = 20 * 17 / 1000  # the fixture's wait, in seconds


def expected_frames(count):
    """Frame 0 first, then the sequence once and from LOOP_START on over and over."""
    shown, cursor = [0], 0
    while len(shown) < count:
        shown.append(SEQUENCE[cursor])
        cursor = cursor + 1 if cursor + 1 < len(SEQUENCE) else LOOP_START
    return shown


class Watching:
    """Reads the player's window back from the X display into cls.timeline."""

    @classmethod
    def load(cls, kind):
        cls.flx = TOOLS.fixture(kind, e2e.temporary_folder("floxa_player_"), "player.flx")
        cls.width, cls.height, cls.frames = TOOLS.frames(cls.flx)
        cls.screen = e2e.Screen()
        cls.timeline = []  # (seconds since start, phase, frame index or None, geometry)

    @classmethod
    def command(cls, item):
        TOOLS.check("sendcommand.exe", "FloxaForWin32", "syscommand", str(item))

    @classmethod
    def identify(cls, pixels):
        for n, frame in enumerate(cls.frames):
            if np.array_equal(pixels, frame):
                return n
        return None

    @classmethod
    def watch(cls, phase, seconds, until_runs=None):
        """Reads the window back for `seconds`, or until `until_runs` frames have been shown."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if until_runs and len(cls.shown(cls, phase)) >= until_runs:
                break
            geometry = cls.screen.window("FLOXA")
            frame = None
            if geometry:
                x, y, w, h = geometry
                frame = cls.identify(cls.screen.pixels(x, y, w, h)) if (w, h) == (cls.width, cls.height) else None
            cls.timeline.append((time.monotonic() - cls.started, phase, frame, geometry))
            time.sleep(0.02)

    def shown(self, phase=None):  # also called on the class while watching
        """Frames in the order they appeared, each run of one frame counted once."""
        runs = []
        for _, p, frame, _ in self.timeline:
            if frame is not None and (phase is None or p == phase) and (not runs or runs[-1] != frame):
                runs.append(frame)
        return runs

class PlayerEndToEnd(Watching, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.load("player")
        cls.clips = TOOLS.clips(cls.flx)
        with e2e.null_sink("floxa_e2e_player") as sink:
            env = dict(os.environ, PULSE_SINK=sink)
            with e2e.recording(sink) as recorded:
                cls.started = time.monotonic()
                cls.player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx], env=env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    cls.watch("playing", 20, until_runs=9)
                    cls.command(201)
                    cls.watch("paused", 1.5)
                    cls.command(201)
                    cls.watch("resumed", 1.5)
                    cls.command(203)
                    cls.watch("stopped", 1.5)
                    cls.window_after_stop = cls.screen.window("FLOXA")
                    TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
                    cls.exit_code = cls.player.wait(timeout=30)
                finally:
                    if cls.player.poll() is None:
                        cls.player.kill()
            cls.recording = recorded()

    def test_window_sits_at_the_top_left_with_the_frames_size(self):
        geometries = {g for _, p, _, g in self.timeline if p == "playing" and g}
        self.assertEqual(geometries, {(0, 0, self.width, self.height)})

    def test_frame_zero_first_then_the_sequence_with_its_loop(self):
        playing = self.shown("playing")
        self.assertGreaterEqual(len(playing), 8, playing)
        self.assertEqual(playing, expected_frames(len(playing)))
        # A read-back can meet the window half repainted; such pictures stay rare.
        seen = [f for _, p, f, g in self.timeline if p == "playing" and g]
        unknown = [f for f in seen if f is None]
        self.assertLessEqual(len(unknown), max(2, len(seen) // 20), "pictures that were no frame of the store")

    def test_the_picture_holds_on_the_tick_that_starts_the_loop_clip(self):
        """The first tick after the start clip's end only starts the loop clip and steps no frame:
        the picture on show then stays two periods, every other one. The tick is found from the
        sound: the loop clip is heard that many periods after the start clip."""
        starts, _ = e2e.passes(self.recording, self.clips["start"])
        loops, _ = e2e.passes(self.recording, self.clips["loop"])
        hand_over = round((loops[0].first - starts[0].first) / e2e.RATE / PERIOD)
        self.assertGreaterEqual(hand_over, 1)
        # The frame on show after each tick, then as runs of (frame, ticks).
        by_tick, cursor = [0], 0
        while len(by_tick) < hand_over + 6:
            if len(by_tick) == hand_over:
                by_tick.append(by_tick[-1])
                continue
            by_tick.append(SEQUENCE[cursor])
            cursor = cursor + 1 if cursor + 1 < len(SEQUENCE) else LOOP_START
        expected = []
        for frame in by_tick:
            if expected and expected[-1][0] == frame:
                expected[-1][1] += 1
            else:
                expected.append([frame, 1])
        runs = []  # [frame, first seen, last seen] while playing
        for t, p, frame, _ in self.timeline:
            if frame is None or p != "playing":
                continue
            if runs and runs[-1][0] == frame:
                runs[-1][2] = t
            else:
                runs.append([frame, t, t])
        # A run is seen from a little after it begins to a little before it ends: a reading every
        # 20 ms or so.
        seen = [[frame, round((last - first + 0.03) / PERIOD)] for frame, first, last in runs]
        count = len(expected) - 1  # the last expected run may still have been going on
        self.assertEqual(seen[:count], expected[:count], "hand-over at tick %d" % hand_over)

    def test_pause_holds_the_frame_and_resume_goes_on_from_it(self):
        before = self.shown("playing")[-1]
        paused = [f for _, p, f, _ in self.timeline if p == "paused" and f is not None]
        self.assertGreater(len(paused), 20)
        # The pause takes effect within a tick, after which one frame is held.
        held = paused[len(paused) // 3:]
        self.assertEqual(set(held), {held[0]})
        resumed = self.shown("resumed")
        all_frames = self.shown()
        expected = expected_frames(len(all_frames) + 2)
        self.assertEqual(all_frames, expected[: len(all_frames)])
        self.assertIn(before, expected)
        self.assertTrue(resumed)

    def test_after_stop_the_window_is_gone(self):
        self.assertIsNone(self.window_after_stop)
        self.assertEqual(self.exit_code, 0)

    def test_start_loop_and_end_clips_sound_in_order(self):
        starts, start_count = e2e.passes(self.recording, self.clips["start"])
        loops, _ = e2e.passes(self.recording, self.clips["loop"])
        ends, end_count = e2e.passes(self.recording, self.clips["end"])
        self.assertEqual(len(starts), 1, starts)
        self.assertTrue(e2e.complete(starts[0][1], start_count, from_the_start=False), starts)
        self.assertGreaterEqual(len(loops), 5, loops)  # the loop goes on while paused, too
        self.assertEqual(len(ends), 1, ends)
        self.assertTrue(e2e.complete(ends[0].heard, end_count, from_the_start=False), ends)
        self.assertLess(starts[0][0], loops[0][0])
        self.assertLess(loops[-1].first, ends[0].first)
        self.assertLess(starts[0].end, loops[0].first + e2e.RATE // 20)

    def test_first_frame_appears_soon(self):
        first = next(t for t, _, f, _ in self.timeline if f is not None)
        print(f"\nfirst frame on screen {first * 1000:.0f} ms after the process started", file=sys.stderr)
        self.assertLess(first, 10.0)


class FileCutShortWhilePlaying(Watching, unittest.TestCase):
    """A Linux program may cut the file short under the player (Windows' sharing rules bind only
    Windows programs); the player shows what it loaded and reads the file no more."""

    @classmethod
    def setUpClass(cls):
        cls.load("late")
        cls.started = time.monotonic()
        cls.player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            cls.watch("before", 20, until_runs=4)
            os.truncate(cls.flx, 100)
            cls.watch("after", 2.5)
            cls.alive_after = cls.player.poll() is None
            TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
            cls.exit_code = cls.player.wait(timeout=30)
        finally:
            if cls.player.poll() is None:
                cls.player.kill()

    def test_it_plays_on_through_the_sequence_it_loaded(self):
        self.assertTrue(self.alive_after)
        self.assertEqual(self.exit_code, 0)
        after = self.shown("after")
        self.assertGreaterEqual(len(after), 6, after)
        every = self.shown()
        self.assertEqual(every, expected_frames(len(every)))


class SwitchingFilesWhileTheLoopPlays(unittest.TestCase):
    """Another file opened while the loop clip plays: the playing clip is cut, the end clip plays
    to its end, and only then the new file's start clip. The same with the same file again."""

    @classmethod
    def setUpClass(cls):
        folder = e2e.temporary_folder("floxa_switch_")
        cls.a = TOOLS.fixture("player", folder, "a.flx")
        cls.b = TOOLS.fixture("other", folder, "b.flx")
        cls.clips = {"a": TOOLS.clips(cls.a), "b": TOOLS.clips(cls.b)}
        with e2e.null_sink("floxa_e2e_player") as sink:
            env = dict(os.environ, PULSE_SINK=sink)
            with e2e.recording(sink) as recorded:
                player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.a], env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    # Wine path of a Unix file: drive Z: is the root.
                    for path in (cls.b, cls.a):
                        cls.wait_for_the_window()
                        time.sleep(2.5)  # into the loop clip
                        TOOLS.check("sendcommand.exe", "FloxaForWin32", "open", "Z:" + path.replace("/", "\\"))
                    cls.wait_for_the_window()
                    time.sleep(2.5)
                    TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
                    cls.exit_code = player.wait(timeout=30)
                finally:
                    if player.poll() is None:
                        player.kill()
            cls.recording = recorded()

    @classmethod
    def wait_for_the_window(cls):
        """A new Wine prefix can take seconds to start a program; the sound starts with its window."""
        e2e.Screen().wait_for_window("FLOXA", 30)

    def passes(self, file, clip):
        return e2e.passes(self.recording, self.clips[file][clip])

    def test_each_end_clip_plays_out_before_the_next_start_clip(self):
        self.assertEqual(self.exit_code, 0)
        a_starts, a_start_count = self.passes("a", "start")
        a_ends, a_end_count = self.passes("a", "end")
        b_starts, b_start_count = self.passes("b", "start")
        b_ends, b_end_count = self.passes("b", "end")
        self.assertEqual(len(a_starts), 2, a_starts)  # the first file, then the same file again
        self.assertEqual(len(a_ends), 2, a_ends)
        self.assertEqual(len(b_starts), 1, b_starts)
        self.assertEqual(len(b_ends), 1, b_ends)
        tolerance = e2e.RATE // 20
        for end, count, following in ((a_ends[0], a_end_count, b_starts[0]), (b_ends[0], b_end_count, a_starts[1])):
            self.assertTrue(e2e.complete(end.heard, count, from_the_start=False), end)
            self.assertGreaterEqual(following.first, end.end - tolerance, (end, following))
        for start, count in ((b_starts[0], b_start_count), (a_starts[1], a_start_count)):
            self.assertTrue(e2e.complete(start.heard, count, from_the_start=False), start)

    def test_no_loop_pass_begins_once_the_end_clip_has(self):
        a_loops, _ = self.passes("a", "loop")
        b_loops, _ = self.passes("b", "loop")
        a_ends, _ = self.passes("a", "end")
        b_ends, _ = self.passes("b", "end")
        a_starts, _ = self.passes("a", "start")
        self.assertGreaterEqual(len(a_loops), 2, a_loops)
        self.assertGreaterEqual(len(b_loops), 2, b_loops)
        self.assertFalse([p for p in a_loops if a_ends[0].first <= p.first < a_starts[1].first], a_loops)
        self.assertFalse([p for p in b_loops if p.first >= b_ends[0].first], b_loops)


class NamesInAnyScript(unittest.TestCase):
    """Files named in Japanese, in Cyrillic and with an emoji, under the Western ANSI code page
    (C.UTF-8 gives it), which can write none of them: named on the command line, each plays; and
    picked in the open dialog while one plays, the picked one plays instead."""

    NAMES = ("踊るネコ", "Танец_кошки", "dance_\U0001F483")

    @classmethod
    def setUpClass(cls):
        cls.dir = e2e.temporary_folder("floxa_names_")
        made = {kind: TOOLS.fixture(kind, cls.dir) for kind in ("player", "other")}
        width, height, frames = TOOLS.frames(made["player"])
        cls.env = dict(os.environ, LC_ALL="C.UTF-8")
        screen = e2e.Screen()

        def shown(wanted, pixels=None, seconds=20):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                g = screen.window("FLOXA")
                if g and (g[2], g[3]) == wanted and (pixels is None or np.array_equal(screen.pixels(*g), pixels)):
                    return True
                time.sleep(0.02)
            return False

        cls.results = {}
        for name in cls.NAMES:
            first = os.path.join(cls.dir, f"{name}.flx")
            picked = os.path.join(cls.dir, f"{name}_2.flx")
            shutil.copyfile(made["player"], first)
            shutil.copyfile(made["other"], picked)
            player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), first], env=cls.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                from_command_line = shown((width, height), frames[0])
                # Wine path of a Unix file: drive Z: is the root.
                sent = TOOLS.run("sendcommand.exe", "FloxaForWin32", "open", "Z:" + picked.replace("/", "\\"),
                                 env=cls.env)
                from_dialog = sent.returncode == 0 and shown((24, 16))
                TOOLS.run("sendcommand.exe", "FloxaForWin32", "close", env=cls.env)
                exit_code = player.wait(timeout=30)
            finally:
                if player.poll() is None:
                    player.kill()
            cls.results[name] = (from_command_line, from_dialog, exit_code)

    def test_a_name_on_the_command_line_plays(self):
        for name, (from_command_line, _, exit_code) in self.results.items():
            self.assertTrue(from_command_line, f"{name}: no first frame on the screen")
            self.assertEqual(exit_code, 0, name)

    def test_a_name_picked_in_the_open_dialog_plays(self):
        for name, (_, from_dialog, _) in self.results.items():
            self.assertTrue(from_dialog, f"{name}: the picked file's window did not come up")


class FilesDroppedFromALinuxFileManager(unittest.TestCase):
    """Files dropped on the icon through X's drag and drop, as a Linux file manager drops them,
    with the list's lines ended as the protocol says (CR LF) and by a bare line feed, as some
    senders end them: the first file plays, and no box comes up."""

    CASES = (("\r\n", ("other", "player")), ("\n", ("player", "other")), ("\n", ("other",)))

    @classmethod
    def setUpClass(cls):
        cls.dir = e2e.temporary_folder("floxa_drops_")
        made, sizes = {}, {}
        for kind in ("player", "other"):
            made[kind] = TOOLS.fixture(kind, cls.dir)
            with open(made[kind], "rb") as f:
                header = f.read(14)
            sizes[kind] = (int.from_bytes(header[10:12], "big"), int.from_bytes(header[12:14], "big"))
        screen = e2e.Screen()
        player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe")], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        cls.results = []
        try:
            icon = screen.wait_for_window("FLOXA for Win32", 20)
            for line_end, kinds in cls.CASES:
                taken = icon is not None and screen.drop_files(
                    "FLOXA for Win32", ["file://" + made[k] for k in kinds], line_end)
                wanted = sizes[kinds[0]]
                deadline, shown = time.monotonic() + 20, None
                while time.monotonic() < deadline and not (shown and shown[2:] == wanted):
                    shown = screen.window("FLOXA")
                    time.sleep(0.05)
                box = screen.window("Error!") is not None
                cls.results.append((repr(line_end), kinds, taken, shown and shown[2:] == wanted, box))
                TOOLS.run("sendcommand.exe", "FloxaForWin32", "syscommand", "203")  # やめる
                screen.wait_until_gone("FLOXA", 10)
            TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
            player.wait(timeout=30)
        finally:
            if player.poll() is None:
                player.kill()

    def test_the_first_dropped_file_plays(self):
        self.assertEqual(len(self.results), len(self.CASES))
        for line_end, kinds, taken, shown, box in self.results:
            self.assertTrue(taken, f"{kinds} ended by {line_end}: the drop was not taken")
            self.assertTrue(shown, f"{kinds} ended by {line_end}: {kinds[0]} did not play")
            self.assertFalse(box, f"{kinds} ended by {line_end}: an error box came up")


if __name__ == "__main__":
    e2e.main(globals())
