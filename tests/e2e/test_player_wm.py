"""flxwin.exe under a window manager (openbox) on the Xvfb, in a prefix whose windows the manager
manages, as Wine's own prefixes on a user's desktop are: a window always on top stays over Notepad
after Notepad is clicked, and a drag moves it where the manager has framed it. Pixels are read
back from the X display."""

import os
import subprocess
import time
import unittest

import numpy as np

import e2e_support as e2e
from e2e_support import xdotool
from test_player_settings import grown_frame

TOOLS = None
SCALE = 3
NOTEPAD = "Untitled - Notepad"


class ManagedScreen(e2e.Screen):
    """The display with a window manager on it, which puts each window it manages into a frame of
    its own: windows are found among the manager's clients as well as among the root's children."""

    def _candidates(self):
        clients = self.root.get_full_property(self.display.intern_atom("_NET_CLIENT_LIST"), self._X.AnyPropertyType)
        return [self.display.create_resource_object("window", window_id)
                for window_id in (clients.value if clients else [])] + super()._candidates()

    def has_window_manager(self):
        return self.root.get_full_property(self.display.intern_atom("_NET_SUPPORTING_WM_CHECK"),
                                           self._X.AnyPropertyType) is not None


class PlayerUnderAWindowManager(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = e2e.temporary_folder("floxa_player_wm_")
        cls.flx = TOOLS.fixture("player", cls.dir)
        _, _, cls.frames = TOOLS.frames(cls.flx)
        cls.prefix = TOOLS.prefix("wmprefix.sh")
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix)
        ini = os.path.join(cls.prefix, "drive_c", "windows", "FLOXA.INI")
        with open(ini, "w", newline="\r\n") as f:
            f.write(f"[Player]\nSCALE={SCALE}\nPLACE=DRAGGED\nX=100\nY=100\nTOPMOST=ON\nSOUND=OFF\n")
        cls.screen = ManagedScreen()
        manager = None
        if not cls.screen.has_window_manager():
            manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while not cls.screen.has_window_manager() and time.monotonic() < deadline:
                time.sleep(0.05)
        processes = []
        try:
            processes.append(cls.start(TOOLS.path("flxwin.exe"), cls.flx))
            cls.before = cls.shown_at(20)
            processes.append(cls.start("notepad"))
            notepad = cls.screen.wait_for_window(NOTEPAD, 30)
            cls.notepad_covers = notepad is not None and cls.covers(notepad, cls.before)
            if notepad:
                # A click on Notepad, away from the pet: Notepad is the active window now.
                xdotool("mousemove", str(notepad[0] + notepad[2] - 40), str(notepad[1] + notepad[3] - 60), "click", "1")
                time.sleep(1)
            cls.after_click = cls.shown_at(5)
            cls.moved = cls.drag(cls.after_click) if cls.after_click else None
            cls.screen.close(NOTEPAD)
            TOOLS.run("sendcommand.exe", "FloxaForWin32", "close", env=cls.env)
            for p in processes:
                p.wait(timeout=30)
            # Read once the player has ended: Wine writes the file anew for every key, and a
            # read while it does so finds it empty, as it did once on a busy machine.
            with open(ini, encoding="latin-1") as f:
                cls.ini_after = f.read()
        finally:
            for p in processes:
                if p.poll() is None:
                    p.kill()
            subprocess.run(["wineserver", "-k"], env=cls.env)
            if manager:
                manager.terminate()
                manager.wait(timeout=10)
            os.remove(ini)

    @classmethod
    def start(cls, *command):
        return subprocess.Popen([TOOLS.wine_run, *command], env=cls.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    @classmethod
    def shown_at(cls, seconds):
        """Where the pet's window stands while the screen shows one of its frames there, grown by
        the scale; None when it does not within `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            g = cls.screen.window("FLOXA")
            if g:
                small = grown_frame(cls.screen.pixels(*g), SCALE)
                if small is not None and any(np.array_equal(small, f) for f in cls.frames):
                    return g
            time.sleep(0.05)
        return None

    @staticmethod
    def covers(outer, inner):
        return inner is not None and (outer[0] <= inner[0] and outer[1] <= inner[1] and
                                      inner[0] + inner[2] <= outer[0] + outer[2] and
                                      inner[1] + inner[3] <= outer[1] + outer[3])

    @classmethod
    def drag(cls, geometry):
        """Drags the pet by 60 right and 40 down; where it stands afterwards."""
        return e2e.drag(cls.screen, "FLOXA", geometry, 60, 40, rest=(900, 700))

    def test_the_pet_stands_where_the_settings_say(self):
        self.assertIsNotNone(self.before, "the pet's frames never showed")
        self.assertEqual(self.before[:2], (100, 100))

    def test_always_on_top_stays_over_notepad_once_notepad_is_clicked(self):
        self.assertTrue(self.notepad_covers, "Notepad came up elsewhere: the test shows nothing")
        self.assertIsNotNone(self.after_click, "Notepad covers a pet that is always on top")
        self.assertEqual(self.after_click, self.before)

    def test_a_drag_moves_the_managed_window_and_keeps_the_dragged_place(self):
        self.assertIsNotNone(self.moved)
        self.assertEqual(self.moved[:2], (160, 140))
        self.assertIn("X=160", self.ini_after)
        self.assertIn("Y=140", self.ini_after)


if __name__ == "__main__":
    e2e.main(globals())
