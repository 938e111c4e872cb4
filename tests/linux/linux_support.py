"""Helpers for the Linux programs' tests: flxtool play and floxa-troupe on Xvfb, with the Windows
programs' recording and screen helpers (tests/e2e/e2e_support.py)."""

import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_support  # noqa: E402  (re-exported for the tests)


def make_fixture(makefixture, kind, path, *args):
    subprocess.run([makefixture, kind, path, *map(str, args)], check=True, timeout=60)
    return path


def clips_at_44100(flxtool, flx, out_dir):
    """The start, loop and end clips as the programs decode them for a device that takes 44100 Hz
    alone, which is how the SDL device is opened: bytes of 8-bit PCM."""
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run([flxtool, "sound", flx, "--out", out_dir, "--device-accepts", "44100", "--raw"], check=True,
                   capture_output=True, timeout=60)
    clips = {}
    for name in ("start", "loop", "end"):
        with open(os.path.join(out_dir, name + ".raw"), "rb") as f:
            clips[name] = f.read()
    return clips


def figures(pixels, width, height, dark=40):
    """The figures on a black screen as (x, y) corners, each a whole width x height rectangle of
    lit pixels; raises AssertionError for lit pixels that are not such a rectangle, and for two
    figures that touch (sharing an edge or a corner, or overlapping)."""
    lit = pixels.max(axis=2) > dark
    found = []
    while lit.any():
        y, x = np.unravel_index(np.argmax(lit), lit.shape)  # the topmost row's leftmost lit pixel
        block = lit[y:y + height, x:x + width]
        assert block.shape == (height, width) and block.all(), f"lit pixels at {x}, {y} are no whole figure"
        # A figure that touches another leaves lit pixels in the ring around this one.
        top, left = max(y - 1, 0), max(x - 1, 0)
        ring = lit[top:y + height + 1, left:x + width + 1].copy()
        ring[y - top:y - top + height, x - left:x - left + width] = False
        assert not ring.any(), f"the figure at {x}, {y} touches another"
        lit[y:y + height, x:x + width] = False
        found.append((int(x), int(y)))
    return found
