"""flxwin.exe on screens of 96, 144 and 192 DPI, each a Wine prefix of its own whose LogPixels is
that DPI (tools/scripts/dpiprefix.sh): the window read back from the X display must be the frame
grown by the whole factor DPI / 96 (at least 1), every source pixel a factor x factor block of its
own colour, and at 96 DPI exactly what it always was. A small probe with the programs' manifest
says what the prefix's programs see of the DPI and whether they count as DPI-aware."""

import os
import subprocess
import time
import unittest

import numpy as np

import e2e_support as e2e

TOOLS = None
DPIS = (96, 144, 192)
FRAMES_TO_SEE = 6  # frame 0, then the sequence 0 1 2 3 and on into its second round


def factor(dpi):
    return max(1, dpi // 96)


def blocks(pixels, f):
    """The picture cut into f x f blocks: (source picture, True when every block is one colour)."""
    h, w = pixels.shape[0] // f, pixels.shape[1] // f
    cut = pixels[: h * f, : w * f].reshape(h, f, w, f, 3)
    corner = cut[:, :1, :, :1, :]
    return corner[:, 0, :, 0, :], bool((cut == corner).all())


class PlayerAtEachDpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = os.path.join(e2e.temporary_folder("floxa_dpi_"), "dpi.flx")
        TOOLS.check("makedpifixture.exe", cls.flx)
        cls.width, cls.height, cls.frames = TOOLS.frames(cls.flx)
        cls.screen = e2e.Screen()
        cls.probes, cls.seen = {}, {}
        for dpi in DPIS:
            env = dict(os.environ, WINEPREFIX=TOOLS.prefix("dpiprefix.sh", dpi))
            probe = TOOLS.check("dpiprobe.exe", env=env)
            cls.probes[dpi] = dict(line.partition(": ")[::2] for line in probe.stdout.splitlines())
            cls.seen[dpi] = cls.watch(env)

    @classmethod
    def watch(cls, env):
        """(geometry, pixels) read back from the player's window until a few frames have passed."""
        seen, shown = [], []
        player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.monotonic() + 40
            while time.monotonic() < end and len(shown) < FRAMES_TO_SEE:
                geometry = cls.screen.window("FLOXA")
                if geometry:
                    x, y, w, h = geometry
                    pixels = cls.screen.pixels(x, y, w, h)
                    seen.append((geometry, pixels))
                    n = cls.identify(pixels, w // cls.width if w >= cls.width else 1)
                    if n is not None and (not shown or shown[-1] != n):
                        shown.append(n)
                time.sleep(0.02)
            TOOLS.run("sendcommand.exe", "FloxaForWin32", "close", env=env)
            player.wait(timeout=30)
        finally:
            if player.poll() is None:
                player.kill()
        return seen

    @classmethod
    def identify(cls, pixels, f):
        source, whole = blocks(pixels, f)
        if not whole:
            return None
        for n, frame in enumerate(cls.frames):
            if source.shape == frame.shape and np.array_equal(source, frame):
                return n
        return None

    def test_each_prefix_shows_its_dpi_to_programs(self):
        for dpi in DPIS:
            with self.subTest(dpi=dpi):
                probe = self.probes[dpi]
                self.assertEqual(int(probe["logpixels"]), dpi)
                self.assertEqual(int(probe["monitordpi"]), dpi)
                self.assertEqual(int(probe["scale"]), factor(dpi))

    def test_a_program_with_the_manifest_counts_as_per_monitor_aware(self):
        # Wine 8.0 counts a program without a manifest as per-monitor aware too and never stretches
        # one; only the loader's reading of the manifest tells the two apart there. Windows stretches
        # an unaware program, blurring its pixel art.
        for dpi in DPIS:
            with self.subTest(dpi=dpi):
                self.assertEqual(self.probes[dpi]["aware"], "1")
                self.assertEqual(self.probes[dpi]["awareness"], "2")  # DPI_AWARENESS_PER_MONITOR_AWARE
                # The loader found the manifest in the running program, Japanese like the programs'.
                self.assertEqual(self.probes[dpi]["manifestdpiaware"], "true/pm")

    def test_the_window_stands_at_the_top_left_grown_by_the_factor(self):
        for dpi in DPIS:
            with self.subTest(dpi=dpi):
                f = factor(dpi)
                geometries = {g for g, _ in self.seen[dpi]}
                self.assertEqual(geometries, {(0, 0, self.width * f, self.height * f)})

    def test_every_source_pixel_is_a_block_of_its_own_colour(self):
        # Neighbouring pixels of every frame differ, so a block cut wrong, blended or a pixel
        # short shows as a picture that is no frame.
        for frame in self.frames:
            self.assertTrue((frame[:, 1:] != frame[:, :-1]).any(axis=2).all())
            self.assertTrue((frame[1:, :] != frame[:-1, :]).any(axis=2).all())
        for dpi in DPIS:
            with self.subTest(dpi=dpi):
                f = factor(dpi)
                found = [self.identify(p, f) for _, p in self.seen[dpi]]
                shown = []
                for n in found:
                    if n is not None and (not shown or shown[-1] != n):
                        shown.append(n)
                # Frame 0 first, then every frame of the sequence. The order itself is the plain
                # player's test; here a read-back slowed by a busy machine may miss a frame of 170 ms,
                # and in a round of four any frame can follow any other.
                self.assertGreaterEqual(len(shown), FRAMES_TO_SEE, shown)
                self.assertEqual(shown[0], 0, shown)
                self.assertEqual(set(shown), set(range(len(self.frames))), shown)
                # A read-back can meet the window half repainted; such pictures stay rare.
                unknown = found.count(None)
                self.assertLessEqual(unknown, max(2, len(found) // 20), "pictures that were no frame, whole")


if __name__ == "__main__":
    e2e.main(globals())
