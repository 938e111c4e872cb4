"""The sound program in a real Wine window on the PulseAudio null sink: the start clip once, the
loop clip over and over, and at destruction the end clip played to its end, all compared with the
PCM that flxtool decodes from the same file."""

import os
import sys
import tempfile
import unittest

import e2e_support as e2e

TOOLS = None


class SoundProgramRecording(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="floxa_sound_")
        cls.flx = os.path.join(cls.dir, "sound.flx")
        made = TOOLS.run("make_fixture.exe", "sound", cls.flx)
        assert made.returncode == 0, made.stderr
        decoded = TOOLS.run("flxtool.exe", "sound", cls.flx, "--raw", "--out", cls.dir)
        assert decoded.returncode == 0, decoded.stderr
        # "start: clipRate 7800 deviceRate 7800 bytes 3900"
        cls.clips = {}
        for line in decoded.stdout.splitlines():
            name, rest = line.split(": ", 1)
            words = rest.split()
            rate = int(words[words.index("deviceRate") + 1])
            with open(os.path.join(cls.dir, f"{name}.raw"), "rb") as f:
                cls.clips[name] = e2e.resample(f.read(), rate)

        destroy_after_ms = 1900  # inside the fourth pass of the loop clip
        with e2e.null_sink() as sink:
            env = dict(os.environ, PULSE_SINK=sink)
            with e2e.recording(sink) as recorded:
                cls.run_ = TOOLS.run("sound_window.exe", cls.flx, str(destroy_after_ms), env=env)
            cls.recording = recorded()
        cls.events = dict(line.split() for line in cls.run_.stdout.splitlines())

    def found(self, name, threshold=0.8):
        return e2e.occurrences(self.recording, self.clips[name], threshold)

    def test_program_ran_through(self):
        self.assertEqual(self.run_.returncode, 0, self.run_.stderr)
        for event in ("start-playing", "start-done", "loop-started", "loop-done", "destroy-begins", "end-clip-over"):
            self.assertIn(event, self.events)

    def test_start_clip_is_heard_once_and_first(self):
        starts = self.found("start")
        self.assertEqual(len(starts), 1, starts)
        loops, ends = self.found("loop"), self.found("end")
        self.assertTrue(loops and ends)
        self.assertLess(starts[0] + len(self.clips["start"]), loops[0] + e2e.RATE // 50)

    def test_loop_clip_repeats_back_to_back(self):
        loops = self.found("loop")
        length = len(self.clips["loop"])
        self.assertGreaterEqual(len(loops), 3, loops)
        for a, b in zip(loops, loops[1:]):
            gap = (b - a - length) / e2e.RATE
            self.assertGreaterEqual(gap, -0.02)
            self.assertLess(gap, 0.15, loops)

    def test_destruction_cuts_the_loop_and_plays_the_end_clip_whole(self):
        loops, ends = self.found("loop"), self.found("end")
        self.assertEqual(len(ends), 1, ends)
        end, last_loop = ends[0], loops[-1] + len(self.clips["loop"])
        # Between the last whole pass and the end clip a pass began and was cut off.
        partial = end - last_loop
        self.assertGreater(partial, e2e.RATE * 0.03)
        self.assertLess(partial, len(self.clips["loop"]) - e2e.RATE * 0.03)
        head = self.clips["loop"][: partial - e2e.RATE // 100]
        self.assertTrue(e2e.occurrences(self.recording[last_loop - e2e.RATE // 50: end], head, 0.8))
        # The end clip is heard through to its end, and nothing after it.
        self.assertGreater(e2e.correlation(self.recording[end:end + len(self.clips["end"])], self.clips["end"])[0], 0.9)
        after = self.recording[end + len(self.clips["end"]) + e2e.RATE // 20:]
        self.assertLess(e2e.rms(after), 0.01)

    def test_destruction_returns_only_after_the_end_clip(self):
        waited = int(self.events["end-clip-over"]) - int(self.events["destroy-begins"])
        self.assertGreaterEqual(waited, 600 - 60)


if __name__ == "__main__":
    wine_run, bin_dir = sys.argv[1], sys.argv[2]
    TOOLS = e2e.Tools(wine_run, bin_dir)
    unittest.main(argv=sys.argv[:1], verbosity=2)
