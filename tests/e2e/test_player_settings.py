"""flxwin.exe with its settings in the real FLOXA.INI, under Wine on Xvfb: the window read back
from the X display at the chosen corner and factor, dragged with xdotool; a drag that leaves the
file as it was and the next start in the chosen corner, and with the dragged place chosen, a drag
that is kept for the next start."""

import subprocess
import time
import unittest

import numpy as np

import e2e_support as e2e
import test_saver

TOOLS = None
SCALE = 3


class PlayerSettingsFile(test_saver.SettingsFile):
    """The real FLOXA.INI, set aside and put back as for the saver's tests, written whole and read
    back by its [Player] section."""

    def write(self, text):
        with open(self.path, "w", newline="\r\n") as f:
            f.write(text)

    def contents(self):
        """The file's bytes, or None when there is none."""
        try:
            with open(self.path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def player_section(self):
        """The [Player] section's KEY=value lines."""
        with open(self.path, encoding="latin-1") as f:
            lines = [line.strip() for line in f]
        start = lines.index("[Player]") + 1
        section = []
        for line in lines[start:]:
            if line.startswith("["):
                break
            if line:
                section.append(line)
        return section


def grown_frame(pixels, scale):
    """The frame a picture shows when each of its pixels is a scale x scale block, or None when
    some block is not one colour."""
    small = pixels[::scale, ::scale]
    if not np.array_equal(np.repeat(np.repeat(small, scale, axis=0), scale, axis=1), pixels):
        return None
    return small


class PlayerSettingsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("player", e2e.temporary_folder("floxa_player_settings_"))
        cls.width, cls.height, cls.frames = TOOLS.frames(cls.flx)
        cls.screen = e2e.Screen()
        geometry = cls.screen.root.get_geometry()
        cls.screen_size = (geometry.width, geometry.height)
        cls.ini = PlayerSettingsFile()
        try:
            # The saver's section as a user may have spaced it: a drag must not make the file anew.
            cls.ini.write(f"[ScreenSaver]\nFILENAME = {cls.flx}\n\n"
                          f"[Player]\nSCALE={SCALE}\nSOUND=OFF\nPLACE=BOTTOMRIGHT\nTOPMOST=ON\n")
            cls.before_drag = cls.ini.contents()
            cls.first = cls.run_player(cls.drag)
            cls.after_drag = cls.ini.contents()
            cls.second = cls.run_player(None)
            cls.ini.write(f"[Player]\nSCALE={SCALE}\nSOUND=OFF\nPLACE=DRAGGED\nX=400\nY=300\n")
            cls.third = cls.run_player(cls.drag)
            cls.section = cls.ini.player_section()
            cls.fourth = cls.run_player(None)
        finally:
            cls.ini.restore()

    @classmethod
    def run_player(cls, action):
        """Starts the player, reads back where its window stands and what it shows, runs `action`
        on that geometry, then closes it. Returns (geometry, a frame of the store was seen grown,
        what the action gave)."""
        player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            wanted = (cls.width * SCALE, cls.height * SCALE)
            geometry, shown, deadline = None, False, time.monotonic() + 20
            while time.monotonic() < deadline and not shown:
                geometry = cls.screen.window("FLOXA")
                if geometry and geometry[2:] == wanted:
                    small = grown_frame(cls.screen.pixels(*geometry), SCALE)
                    shown = small is not None and any(np.array_equal(small, f) for f in cls.frames)
                time.sleep(0.02)
            result = action(geometry) if action and shown else None
            TOOLS.run("sendcommand.exe", "FloxaForWin32", "close")
            player.wait(timeout=30)
        finally:
            if player.poll() is None:
                player.kill()
        return geometry, shown, result

    @classmethod
    def drag(cls, geometry):
        """Drags the window by 200 left and 150 up with the left button; its geometry afterwards."""
        return e2e.drag(cls.screen, "FLOXA", geometry, -200, -150, rest=(600, 300))

    def test_the_window_stands_in_the_chosen_corner_grown_by_the_chosen_factor(self):
        geometry, shown, _ = self.first
        self.assertTrue(shown, f"no frame of the store grown {SCALE} times at {geometry}")
        w, h = self.width * SCALE, self.height * SCALE
        self.assertEqual(geometry, (self.screen_size[0] - w, self.screen_size[1] - h, w, h))

    def test_a_drag_moves_the_window_and_leaves_the_file_as_it_was(self):
        geometry, _, moved = self.first
        self.assertIsNotNone(moved)
        self.assertEqual(moved[:2], (geometry[0] - 200, geometry[1] - 150))
        self.assertEqual(self.after_drag, self.before_drag)

    def test_the_next_start_stands_in_the_chosen_corner_again(self):
        geometry, shown, _ = self.second
        self.assertTrue(shown)
        self.assertEqual(geometry, self.first[0])

    def test_with_the_dragged_place_chosen_a_drag_is_kept(self):
        geometry, shown, moved = self.third
        self.assertTrue(shown)
        self.assertEqual(geometry[:2], (400, 300))
        self.assertIsNotNone(moved)
        self.assertEqual(moved[:2], (200, 150))
        self.assertIn("PLACE=DRAGGED", self.section)
        self.assertIn("X=200", self.section)
        self.assertIn("Y=150", self.section)
        self.assertIn(f"SCALE={SCALE}", self.section, "the drag rewrote another setting")

    def test_the_next_start_stands_where_that_drag_left_it(self):
        _, _, moved = self.third
        geometry, shown, _ = self.fourth
        self.assertTrue(shown)
        self.assertEqual(geometry, moved)


if __name__ == "__main__":
    e2e.main(globals())
