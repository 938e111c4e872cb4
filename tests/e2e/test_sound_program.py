"""The sound program in a real Wine window on the PulseAudio null sink: the start clip once, the
loop clip over and over, and at destruction the end clip played to its end, all compared with the
PCM that flxtool decodes from the same file."""

import os
import unittest

import e2e_support as e2e

TOOLS = None


class SoundProgramRecording(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("sound", e2e.temporary_folder("floxa_sound_"))
        cls.clips = TOOLS.clips(cls.flx)

        destroy_after_ms = 1900  # inside the fourth pass of the loop clip
        with e2e.null_sink("floxa_e2e_sound") as sink:
            env = dict(os.environ, PULSE_SINK=sink)
            with e2e.recording(sink) as recorded:
                cls.run_ = TOOLS.run("soundwindow.exe", cls.flx, str(destroy_after_ms), env=env)
            cls.recording = recorded()
        cls.events = dict(line.split() for line in cls.run_.stdout.splitlines())

    def passes(self, name):
        return e2e.passes(self.recording, self.clips[name])

    def test_program_ran_through(self):
        self.assertEqual(self.run_.returncode, 0, self.run_.stderr)
        for event in ("start-playing", "start-done", "loop-started", "loop-done", "destroy-begins", "end-clip-over"):
            self.assertIn(event, self.events)

    def test_start_clip_is_heard_once_whole_and_first(self):
        starts, count = self.passes("start")
        self.assertEqual(len(starts), 1, starts)
        self.assertTrue(e2e.complete(starts[0][1], count, from_the_start=False), starts)
        loops, _ = self.passes("loop")
        self.assertLess(starts[0].end, loops[0].first + e2e.RATE // 20)

    def test_loop_clip_repeats_back_to_back(self):
        loops, count = self.passes("loop")
        self.assertGreaterEqual(len(loops), 3, loops)  # three whole passes, then one cut off
        for i, ((a, heard, _), (b, _, _)) in enumerate(zip(loops, loops[1:])):
            # Passes after the first are the same buffer queued again on the open voice.
            self.assertTrue(e2e.complete(heard, count, from_the_start=i > 0), loops)
            gap = (b - a - len(self.clips["loop"])) / e2e.RATE
            self.assertGreaterEqual(gap, -0.02)
            self.assertLess(gap, 0.02, loops)  # two copies queued: one waits while the other plays

    def test_destruction_cuts_the_loop_and_plays_the_end_clip_whole(self):
        loops, count = self.passes("loop")
        ends, end_count = self.passes("end")
        self.assertEqual(len(ends), 1, ends)
        self.assertTrue(e2e.complete(ends[0].heard, end_count, from_the_start=False), ends)
        # No pass of the loop after the end clip began, and less than a whole pass between the
        # last one heard through and the end clip: the pass that was playing was cut off.
        whole = [p.first for i, p in enumerate(loops) if e2e.complete(p.heard, count, from_the_start=i > 0)]
        self.assertTrue(all(p.first < ends[0].first for p in loops), loops)
        self.assertLess(ends[0][0] - (whole[-1] + len(self.clips["loop"])), len(self.clips["loop"]), loops)
        # The end clip is the last thing heard.
        after = self.recording[ends[0].end + e2e.RATE // 20:]
        self.assertLess(e2e.rms(after), 0.01)

    def test_destruction_returns_only_after_the_end_clip(self):
        waited = int(self.events["end-clip-over"]) - int(self.events["destroy-begins"])
        self.assertGreaterEqual(waited, 600 - 60)


if __name__ == "__main__":
    e2e.main(globals())
