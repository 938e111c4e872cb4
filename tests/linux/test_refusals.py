"""What flxtool play and floxa-troupe refuse, in one line each: a file that is missing, a folder, a
FIFO (refused without waiting for a writer) in the same words as flxtool info, since all three
read through one reader; no display to show on; figure counts outside the usage's 1 to 64.

usage: test_refusals.py FLXTOOL FLOXA_TROUPE DEMO_FLX"""

import os
import subprocess
import sys
import unittest

from linux_support import e2e_support

FLXTOOL, HACK, DEMO = sys.argv[1:4]
TMP = e2e_support.temporary_folder("floxa_refusals_")
# The real drivers, as a user's session has them: no offscreen fallback asked for.
ENV = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER")}


def run(args, env=ENV):
    return subprocess.run(args, capture_output=True, text=True, timeout=30, env=env)


def reason(stderr, path):
    """What follows "PATH: " in the program's one line."""
    lines = stderr.strip().splitlines()
    assert len(lines) == 1, stderr
    return lines[0].split(path + ": ", 1)[1]


class RefusalTest(unittest.TestCase):
    def test_the_same_reason_as_info_for_what_is_no_regular_file(self):
        fifo = os.path.join(TMP, "pipe.flx")
        os.mkfifo(fifo)
        cases = [
            ("missing", os.path.join(TMP, "missing.flx"), "cannot be read: No such file or directory"),
            ("folder", TMP, "is a directory, not a regular file"),
            ("FIFO", fifo, "is a FIFO, not a regular file"),
        ]
        for name, path, expected in cases:
            with self.subTest(name):
                info = run([FLXTOOL, "info", path])
                self.assertEqual(info.returncode, 1, info.stderr)
                self.assertEqual(reason(info.stderr, path), expected)
                for program in ([FLXTOOL, "play", path, "--mute"], [HACK, "--file", path]):
                    refused = run(program)
                    self.assertEqual(refused.returncode, 1, refused.stderr)
                    self.assertEqual(reason(refused.stderr, path), expected, program)

    def test_no_display_is_one_line_and_exit_1(self):
        unset = dict(ENV)
        unset.pop("DISPLAY", None)
        for name, env in [("DISPLAY unset", unset), ("DISPLAY dead", dict(ENV, DISPLAY=":2749"))]:
            with self.subTest(name):
                for program in ([FLXTOOL, "play", DEMO, "--seconds", "2"], [HACK, "--file", DEMO]):
                    refused = run(program, env)
                    self.assertEqual(refused.returncode, 1, refused.stderr)
                    self.assertEqual(len(refused.stderr.strip().splitlines()), 1, refused.stderr)
                    self.assertIn("display", refused.stderr)

    def test_figure_counts_outside_1_to_64_are_wrong_usage(self):
        for count in ("0", "65"):
            with self.subTest(count):
                refused = run([HACK, "--file", DEMO, "--count", count])
                self.assertEqual(refused.returncode, 2, refused.stderr)
                self.assertIn("--count N      figures, 1 to 64", refused.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
