"""makeicon: the PNGs of the Linux icon theme show the same pixels as the Windows .ico drawn from
the same art, read back by ImageMagick, grown by whole factors; art or a size it cannot draw is
refused with a line saying why, and no file is left.

usage: test_makeicon.py MAKEICON ICON.txt"""

import os
import subprocess
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_support  # noqa: E402

MAKEICON, ART = map(os.path.abspath, sys.argv[1:3])
TMP = e2e_support.temporary_folder("floxa_makeicon_")


def rgba(path, size):
    """The picture's pixels as ImageMagick decodes it, (size, size, 4)."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True, timeout=60)
    return np.frombuffer(raw.stdout, dtype=np.uint8).reshape(size, size, 4)


def make(*args):
    return subprocess.run([MAKEICON, *args], capture_output=True, text=True, timeout=60)


class MakeIconTest(unittest.TestCase):
    def test_pngs_show_the_icos_pixels_grown(self):
        ico = os.path.join(TMP, "icon.ico")
        self.assertEqual(make(ART, ico).returncode, 0)
        small = rgba(ico, 32)
        self.assertTrue((small[..., 3] == 0).any() and (small[..., 3] == 255).any(), "see-through and opaque parts")
        for size in (32, 64, 256):
            with self.subTest(size=size):
                png = os.path.join(TMP, f"icon{size}.png")
                made = make(ART, png, str(size))
                self.assertEqual(made.returncode, 0, made.stderr)
                factor = size // 32
                self.assertTrue(np.array_equal(rgba(png, size), small.repeat(factor, 0).repeat(factor, 1)))

    def test_refusals(self):
        with open(ART) as f:
            rows = [line for line in f.read().splitlines() if line and not line.startswith("#")]

        def art(name, lines):
            path = os.path.join(TMP, name)
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            return path

        cases = [
            ([art("narrow.txt", [rows[0][:31]] + rows[1:]), "out.png", "64"], 1, "row 0 is 31 pixels wide"),
            ([art("short.txt", rows[:31]), "out.png", "64"], 1, "31 rows"),
            ([art("letter.txt", rows[:5] + ["g" * 32] + rows[6:]), "out.png", "64"], 1, "row 5 holds 'g'"),
            ([ART, "out.png", "48"], 2, "48: the size is"),
            ([ART, "out.png", "512"], 2, "512: the size is"),
            ([ART, "out.png", "64x"], 2, "64x: the size is"),
            ([ART, "out.png"], 2, "usage: makeicon"),
            ([os.path.join(TMP, "missing.txt"), "out.ico"], 1, "missing.txt: cannot be read"),
        ]
        for args, code, text in cases:
            with self.subTest(args=[os.path.basename(a) for a in args]):
                out = os.path.join(TMP, args[1])
                made = make(*args[:1], out, *args[2:])
                self.assertEqual(made.returncode, code, made.stderr)
                self.assertIn(text, made.stderr)
                self.assertFalse(os.path.exists(out), "nothing is written")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
