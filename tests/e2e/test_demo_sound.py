"""The demo animation as its users hear it, in the player and in the saver, recorded while every
core of the machine is busy: no burst at full scale, the loop clip back to back with no gap, and
the clips in their order."""

import os
import subprocess
import sys
import time
import unittest

import numpy as np

import e2e_support as e2e
from test_saver import TITLE, SettingsFile, move_pointer

TOOLS = None
DEMO = None
PLAY_SECONDS = 9


class BusyMachine:
    """One process spinning on every core, for as long as the block lasts, at the lowest priority.
    On Windows the wave mapper's thread runs at time-critical priority, above any busy program of
    normal priority; Wine gives Linux none of its threads' priorities, so spinners of equal
    priority starve its sound thread as Windows never lets them, and a starved thread stutters (a
    seam of 72 ms was seen on two such cores). At nice 19 every core stays busy and the sound keeps
    the precedence Windows gives it."""

    def __enter__(self):
        cores = len(os.sched_getaffinity(0)) or 2  # the cores this test may run on
        # Niceness 19 whatever the test's own, which a recording raises.
        self.spinners = [subprocess.Popen(["sh", "-c", "while :; do :; done"],
                                          preexec_fn=lambda: os.setpriority(os.PRIO_PROCESS, 0, 19))
                         for _ in range(cores)]
        return self

    def __exit__(self, *exc):
        for p in self.spinners:
            p.kill()
            p.wait()


def runs_of(mask, shortest):
    """(start, length) of every run of at least `shortest` true samples in `mask`."""
    edges = np.flatnonzero(np.diff(np.concatenate([[0], mask.astype(np.int8), [0]])))
    return [(int(a), int(b - a)) for a, b in zip(edges[::2], edges[1::2]) if b - a >= shortest]


def full_scale_runs(recording, shortest):
    """(start, length) in samples of every run of at least `shortest` samples at full scale."""
    return runs_of(np.abs(recording) >= 32767 / 32768, shortest)


def without_holes(recording, longest):
    """The recording with its holes taken out (runs of digital silence from 2 ms up to `longest`
    samples, with sound on both sides, as a starved sound thread leaves them), and where each of
    its samples lies in the recording."""
    keep = np.ones(len(recording), dtype=bool)
    for start, length in runs_of(np.abs(recording) < 1e-4, e2e.RATE // 500):
        if length <= longest and start > 0 and start + length < len(recording):
            keep[start:start + length] = False
    where = np.flatnonzero(keep)
    return recording[where], where


class DemoSound:
    """What a program played of the demo, and the demo's clips as flxtool decodes them."""

    @classmethod
    def decode_clips(cls):
        cls.clips = TOOLS.clips(DEMO)

    @classmethod
    def keep(cls, recording):
        """The recording, and a WAV of it in the test's working folder (the build tree's), which
        each run replaces: a failure on a busy machine is rare, and read apart from what was heard."""
        cls.recording = recording
        kept = e2e.keep_recording(recording, os.path.abspath(f"{cls.__name__}.wav"))
        print(f"{cls.__name__} heard: {kept}", file=sys.stderr)

    def test_no_burst_at_full_scale(self):
        runs = full_scale_runs(self.recording, e2e.RATE // 1000)
        self.assertEqual(runs, [], [(round(a / e2e.RATE, 3), round(n / e2e.RATE * 1000, 1)) for a, n in runs])

    def heard_whole(self, name):
        """Where the clip began to be heard, each time, checking that its last 40 ms followed
        about where they belong. The demo's start and end clips are tones, whose tenths
        in between look alike; a stutter of the sound output inside the clip, which a starved
        sound thread can bring on a machine this busy, moves its end by some hundredths. A tone's
        first tenth also matches later in the same note: a play is where such matches begin. Where
        Wine's sound thread begins to feed the server, a thread starved on two busy cores stutters
        for some hundredths inside that first tenth. Of 160 recordings beside parallel builds, the
        first tenth matched at its true onset at 0.78 at worst (a hole of 10 ms at 20 ms in),
        while away from the clips it matched at 0.37 at most, and 50 ms before the end clip's
        onset, where its tone half overlaps, at 0.6: so a play begins where the first tenth
        matches at 0.7. But a hole may hold back all that follows it or stand where samples were
        lost, the rest on time, and how far it brings the match down depends on where in the
        tone's cycle the rest resumes: beside builds on every core, 6 ms held back 19 ms in
        brought it to 0.632, while 11 ms lost 23 ms in left 0.911 but 0.606 with the hole taken
        out. So the first tenth is sought both in the recording and with its holes of up to
        20 ms taken out. A clip not played stays far below that in either, and the clip's end
        is still held to 0.9."""
        clip = self.clips[name]
        chunk = e2e.CHUNK
        closed, where = without_holes(self.recording, e2e.RATE // 50)
        found = set(e2e.occurrences(self.recording, clip[:chunk], threshold=0.7))
        found |= {int(where[i]) for i in e2e.occurrences(closed, clip[:chunk], threshold=0.7)}
        onsets = []
        for at in sorted(found):
            if not onsets or at >= onsets[-1] + len(clip):
                onsets.append(at)
        tail = chunk * 2 // 5  # the last 40 ms: a clip cut off early lacks some of them
        tails = e2e.occurrences(self.recording, clip[-tail:], threshold=0.9)
        for at in onsets:
            where = at + len(clip) - tail
            self.assertTrue(any(abs(t - where) < e2e.RATE * 6 // 100 for t in tails),
                            f"{name} clip begun at {at / e2e.RATE:.3f} s was cut short")
        return onsets

    def best_onset(self, name):
        """Where and how well the clip's first tenth matches at its best, for a failure's message."""
        match = e2e.correlation(self.recording, self.clips[name][:e2e.CHUNK])
        at = int(np.argmax(match))
        return f"best match of its first tenth {match[at]:.3f} at {at / e2e.RATE:.3f} s"

    def test_clips_in_order_start_loop_end(self):
        starts = self.heard_whole("start")
        ends = self.heard_whole("end")
        loops, _ = e2e.passes(self.recording, self.clips["loop"])
        self.assertEqual(len(starts), 1, (starts, self.best_onset("start")))
        self.assertEqual(len(ends), 1, (ends, self.best_onset("end")))
        self.assertGreaterEqual(len(loops), 5, loops)
        self.assertLess(starts[0] + len(self.clips["start"]), loops[0].first + e2e.RATE // 20)
        self.assertLess(loops[-1].first, ends[0])
        # The end clip is the last thing heard.
        self.assertLess(e2e.rms(self.recording[ends[0] + len(self.clips["end"]) + e2e.RATE // 20:]), 0.01)

    def test_loop_passes_follow_each_other_without_a_gap(self):
        # The demo's loop is a thump, a blip halfway and silence: only those two tenths of a second
        # can be found again, and silence matches anywhere. Each pass is found by its thump, and
        # where it meets the next reckoned from its blip, so that a stutter of the sound output
        # earlier in the pass, which a starved sound thread can bring on a machine this busy, moves
        # the rest of the pass but opens no gap between passes. A stutter in the silent tail is
        # not heard, and cannot be told from a late pass: up to 16 ms were seen on two busy cores,
        # once in about a hundred seams, and 32 and 72 ms, once each, on two cores whose spinners
        # had the sound thread's priority. A pass queued again too late, the fault this guards
        # against, left 25 to 46 ms at several seams of every recording, and once late it is late
        # at seam after seam. So one seam in five may be off by a stutter, however long, and
        # e2e_sound_program holds the seams of a loop that never falls silent to 20 ms.
        # The blip is found at 0.8: a hole of 3 to 5 ms inside it, which that starved thread left
        # once in some 1700 passes, puts its second half out of step and brought a whole blip down
        # to 0.899. A pass cut anywhere before the blip's end still leaves none there to find.
        clip = self.clips["loop"]
        chunk = e2e.CHUNK
        level = [e2e.rms(clip[i:i + chunk]) for i in range(0, len(clip) - chunk + 1, chunk)]
        loud = [j for j, r in enumerate(level) if r >= max(level) / 4]
        first, last = loud[0], loud[-1]
        starts = e2e.occurrences(self.recording, clip[first * chunk:(first + 1) * chunk], threshold=0.9)
        ends = e2e.occurrences(self.recording, clip[last * chunk:(last + 1) * chunk], threshold=0.8)
        seams_ms = []
        for a, b in zip(starts, starts[1:]):
            blip = [e for e in ends if abs(e - (a + (last - first) * chunk)) < chunk]
            self.assertTrue(blip, f"the pass at {a / e2e.RATE:.3f} s was cut short")
            expected = blip[0] + (len(clip) - last * chunk) + first * chunk
            seams_ms.append((b - expected) * 1000 / e2e.RATE)
        shown = [round(g, 1) for g in seams_ms]
        print(f"{type(self).__name__} seams (ms):", shown, file=sys.stderr)
        self.assertGreaterEqual(len(seams_ms), 4, starts)
        self.assertLessEqual(sum(abs(g) >= 20 for g in seams_ms), len(seams_ms) // 5, shown)


class DemoInThePlayer(DemoSound, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.decode_clips()
        with e2e.null_sink("floxa_e2e_demo") as sink:
            env = dict(os.environ, PULSE_SINK=sink)
            with BusyMachine(), e2e.recording(sink) as recorded:
                player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), DEMO], env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    time.sleep(PLAY_SECONDS)
                    TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
                    player.wait(timeout=30)
                finally:
                    if player.poll() is None:
                        player.kill()
            cls.keep(recorded())


class DemoInTheSaver(DemoSound, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.decode_clips()
        settings = SettingsFile()
        settings.write(DEMO, WAITUSE="DEFAULT", SOUND="ON", FLOXING=16)
        screen = e2e.Screen()
        try:
            with e2e.null_sink("floxa_e2e_demo") as sink:
                env = dict(os.environ, PULSE_SINK=sink)
                with BusyMachine(), e2e.recording(sink) as recorded:
                    move_pointer(5, 5)
                    saver = subprocess.Popen([TOOLS.wine_run, TOOLS.path("FLXSCRS.SCR"), "/s"], env=env,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    try:
                        assert screen.wait_for_window(TITLE, 30), "the saver's window did not come"
                        time.sleep(PLAY_SECONDS)
                        move_pointer(600, 400)
                        saver.wait(timeout=30)
                    finally:
                        if saver.poll() is None:
                            saver.kill()
                cls.keep(recorded())
        finally:
            settings.restore()


if __name__ == "__main__":
    e2e.main(globals(), "DEMO")
