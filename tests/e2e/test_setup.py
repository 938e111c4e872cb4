"""FLOXA-setup.exe as an administrator's silent deployment and as one user's install, each in a fresh
copy of the tests' Wine prefix: what it puts in place, a .flx opened through the association in the
player's window on the X display, the saver run from where the control panel looks, and what the
uninstaller leaves behind, compared file by file and key by key with the prefix before."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import numpy as np

import e2e_support as e2e

TOOLS = None
SETUP = None
DEMO = None
SAVER_TITLE = "FLOXA for Win32 ScreenSaver"
# Winemenubuilder would turn the Start menu entries and the association into files in the real
# home folder, outside the prefix.
OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def read_registry(path):
    """{key: {value name: value text}} of a Wine hive, without the times Wine stamps on keys."""
    keys, key, pending = {}, None, ""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = pending + line.rstrip("\n")
            if line.endswith("\\") and key is not None and not line.startswith("["):
                pending = line[:-1]  # a long value goes on over several lines
                continue
            pending = ""
            if line.startswith("["):
                key = line[1:line.rindex("]")].replace("\\\\", "\\").lower()
                keys[key] = {}
            elif key is not None and line and not line.startswith(("#", ";")):
                name, _, value = line.partition("=") if line.startswith("@") else _split_named(line)
                keys[key][name.lower()] = value
    return keys


def _split_named(line):
    end = 1
    while line[end] != '"':
        end += 2 if line[end] == "\\" else 1
    return line[:end + 1], "=", line[end + 2:]


def windows_path(prefix, path):
    """The Unix path in the prefix of a C: path."""
    assert path[:3].upper() == "C:\\", path
    return os.path.join(prefix, "drive_c", *path[3:].split("\\"))


class Prefix:
    """A fresh copy of the tests' prefix, removed with its wineserver when done."""

    def __init__(self):
        base = os.environ["WINEPREFIX"]
        self.dir = tempfile.mkdtemp(prefix="floxa-setup-", dir=os.path.dirname(base))
        self.path = os.path.join(self.dir, "prefix")
        copied = subprocess.run(["bash", "-c", 'source "$0"; floxa_copy_prefix "$1" "$2"',
                                 os.path.join(os.path.dirname(TOOLS.wine_run), "prefixcopy.sh"), base, self.path],
                                capture_output=True, text=True, timeout=300)
        assert copied.returncode == 0, copied.stderr
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEDLLOVERRIDES=OVERRIDES)

    def run(self, *args, timeout=120):
        done = subprocess.run([TOOLS.wine_run, *args], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, timeout=timeout)
        self.settle()
        return done

    def settle(self):
        """Waits until every program of the prefix has ended and its registry is on disk."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    def registry(self):
        keys = {}
        for hive, root in (("system.reg", "hklm\\"), ("user.reg", "hkcu\\")):
            keys.update({root + k: v for k, v in read_registry(os.path.join(self.path, hive)).items()})
        return keys

    def value(self, key, name):
        return self.registry().get(key.lower(), {}).get(name.lower())

    def files(self):
        found = set()
        drive = os.path.join(self.path, "drive_c")
        for folder, dirs, names in os.walk(drive):
            for name in dirs + names:
                found.add(os.path.relpath(os.path.join(folder, name), drive))
        return found

    def remove(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        shutil.rmtree(self.dir, ignore_errors=True)


def reg_text(path):
    """A path as a .reg file writes it inside a string."""
    return '"' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Installed:
    maxDiff = None
    """One install, in a prefix of its own, that the test steps of a class share in order."""

    SWITCHES = ()
    INSTDIR = ""
    SAVER_DIR = ""
    ROOT = ""  # where the association and the uninstall entry go

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix()
        cls.prepare()
        cls.files_before = cls.prefix.files()
        cls.registry_before = cls.prefix.registry()
        cls.install = cls.prefix.run(SETUP, "/S", *cls.SWITCHES)

    @classmethod
    def prepare(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()

    def local(self, path):
        return windows_path(self.prefix.path, path)

    def check_installed(self):
        self.assertEqual(self.install.returncode, 0, self.install.stderr)
        for name in ("flxwin.exe", "flxtool.exe", "demo.flx", "README.txt", "uninstall.exe"):
            self.assertTrue(os.path.isfile(self.local(self.INSTDIR + "\\" + name)), name)
        for name in ("FLXSCRS.SCR", "flxscr31.exe"):
            self.assertTrue(os.path.isfile(self.local(self.SAVER_DIR + "\\" + name)), name)
        with open(self.local(self.INSTDIR + "\\demo.flx"), "rb") as got, open(DEMO, "rb") as built:
            self.assertEqual(got.read(), built.read())
        classes = self.ROOT + "\\software\\classes\\"
        self.assertEqual(self.prefix.value(classes + ".flx", "@"), '"FLOXA.Animation"')
        self.assertEqual(self.prefix.value(classes + "FLOXA.Animation\\shell\\open\\command", "@"),
                         reg_text('"' + self.INSTDIR + '\\flxwin.exe" "%1"'))
        self.assertEqual(self.prefix.value(classes + "FLOXA.Animation\\DefaultIcon", "@"),
                         reg_text('"' + self.INSTDIR + '\\flxwin.exe",0'))
        uninstall = self.ROOT + "\\software\\microsoft\\windows\\currentversion\\uninstall\\FLOXA"
        self.assertEqual(self.prefix.value(uninstall, '"DisplayName"'), '"FLOXA for Win32"')
        self.assertEqual(self.prefix.value(uninstall, '"UninstallString"'),
                         reg_text('"' + self.INSTDIR + '\\uninstall.exe"'))
        self.assertEqual(self.prefix.value(uninstall, '"DisplayIcon"'),
                         reg_text('"' + self.INSTDIR + '\\flxwin.exe",0'))
        menu = self.local(self.START_MENU)
        self.assertEqual(sorted(os.listdir(menu)), ["FLOXA demo.lnk", "FLOXA.lnk"])

    def check_uninstalled(self):
        self.prefix.run(self.INSTDIR + "\\uninstall.exe", "/S")
        # The uninstaller runs from a copy of itself in the temporary folder, which Windows deletes
        # at its next start, as Wine does here when restarted.
        pending = self.prefix.value("hklm\\system\\currentcontrolset\\control\\session manager",
                                    '"PendingFileRenameOperations"') or ""
        self.assertNotIn("floxa", pending.lower())
        self.prefix.run("wineboot", "-r")
        def ours(path):  # the temporary folder's own leftovers are Windows'
            parts = path.lower().split(os.sep)
            return not (len(parts) > 2 and parts[0] == "users" and parts[2] == "temp")
        added = {p for p in self.prefix.files() - self.files_before if ours(p)}
        removed = {p for p in self.files_before - self.prefix.files() if ours(p)}
        self.assertEqual(added, set())
        self.assertEqual(removed, set())
        before, after = self.registry_before, self.prefix.registry()
        changed = sorted((k, n) for k in set(before) | set(after)
                         for n in set(before.get(k, {})) | set(after.get(k, {}))
                         if before.get(k, {}).get(n) != after.get(k, {}).get(n) and not self.wine_own(k))
        self.assertEqual(changed, [])
        self.assertEqual(sorted(k for k in set(after) - set(before) if not self.wine_own(k)), [])
        # And wherever Wine keeps its own records, nothing names our programs or file type.
        mentions = [(k, n) for k, values in after.items() for n, v in values.items()
                    if k.endswith("\\.flx") or "floxa.animation" in k or "flxwin" in k or "uninstall\\floxa" in k
                    or "flxwin" in v.lower() or "flxscrs" in v.lower()]
        self.assertEqual(mentions, [])

    @staticmethod
    def wine_own(key):
        """What Wine itself records as programs run and as it restarts: the sound devices the player
        and the saver opened, the display driver's entry and the pending deletions (checked above)."""
        return (key.startswith(("hkcu\\software\\wine\\", "hklm\\software\\wine\\",
                                "hklm\\software\\microsoft\\windows\\currentversion\\mmdevices\\",
                                "hklm\\system\\currentcontrolset\\control\\class\\"))
                or "session manager" in key or "\\volatile environment" in key)


class Screen(e2e.Screen):
    def wait_for_frame(self, title, frames, seconds):
        """True once the window with this title shows one of `frames`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            geometry = self.window(title)
            if geometry:
                x, y, w, h = geometry
                shown = self.pixels(x, y, w, h)
                if any(shown.shape == f.shape and np.array_equal(shown, f) for f in frames):
                    return True
            time.sleep(0.05)
        return False


class ForEveryone(Installed, unittest.TestCase):
    """An administrator's silent install, the saver's settings not yet made."""

    INSTDIR = "C:\\Program Files\\FLOXA"

    @classmethod
    def prepare(cls):
        # One connection for the whole class: Xvfb starts afresh when its last client leaves,
        # and refuses whoever connects meanwhile.
        for attempt in range(50):
            try:
                cls.screen = Screen()
                break
            except Exception:  # caught mid-reset by the previous test's last client leaving
                if attempt == 49:
                    raise
                time.sleep(0.1)
        cls.addClassCleanup(cls.screen.display.close)
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"

    def test_1_installs_every_file_and_key(self):
        self.check_installed()
        self.assertIsNone(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'))
        with open(self.local("C:\\windows\\FLOXA.INI"), "rb") as f:
            self.assertEqual(f.read(), b"[ScreenSaver]\r\nFILENAME=C:\\Program Files\\FLOXA\\demo.flx\r\n")

    def test_2_a_flx_opens_in_the_player_through_the_association(self):
        folder = e2e.temporary_folder("floxa_setup_")
        store = os.path.join(folder, "store.raw")
        made = TOOLS.run("flxtool.exe", "frames", DEMO, "--raw", store)
        self.assertEqual(made.returncode, 0, made.stderr)
        _, _, frames = e2e.read_animation(DEMO, store)
        screen = self.screen
        for name in ("with a blank.flx", "踊る　デモ.flx"):
            with self.subTest(name=name):
                flx = os.path.join(folder, "dir " + name[:4], name)
                os.makedirs(os.path.dirname(flx), exist_ok=True)
                shutil.copy(DEMO, flx)
                self.assertIsNone(screen.window("FLOXA"))
                # start goes through ShellExecute, which finds the player by the association.
                started = subprocess.Popen([TOOLS.wine_run, "start", "/unix", flx], env=self.prefix.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    self.assertTrue(screen.wait_for_frame("FLOXA", frames, 30))
                finally:
                    TOOLS.run("sendcommand.exe", "FloxaForWin32", "close", env=self.prefix.env)
                    started.wait(timeout=60)
                    self.prefix.settle()

    def test_3_the_saver_runs_from_the_system_folder_with_the_demo(self):
        screen = self.screen
        saver = subprocess.Popen([TOOLS.wine_run, "C:\\windows\\system32\\FLXSCRS.SCR", "/s"], env=self.prefix.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            geometry = screen.wait_for_window(SAVER_TITLE, 30)
            self.assertIsNotNone(geometry)
            lit = False
            deadline = time.monotonic() + 10
            while not lit and time.monotonic() < deadline:
                time.sleep(0.2)
                lit = screen.pixels(*geometry).max() > 40  # a figure on the black screen
            self.assertTrue(lit, "the saver showed no figure")
            time.sleep(2)  # it ignores the pointer in its first 1.7 s
            subprocess.run(["xdotool", "mousemove", "300", "300"], check=True)
            subprocess.run(["xdotool", "mousemove", "320", "330"], check=True)
            self.assertEqual(saver.wait(timeout=30), 0)
        finally:
            if saver.poll() is None:
                saver.kill()
            self.prefix.settle()

    def test_4_uninstall_leaves_nothing_behind(self):
        self.check_uninstalled()


class ForOneUser(Installed, unittest.TestCase):
    """One user's silent install that makes FLOXA the screen saver, over settings of their own."""

    SWITCHES = ("/CURRENTUSER", "/SAVER")
    INSTDIR = "C:\\users\\{user}\\AppData\\Local\\Programs\\FLOXA"
    ROOT = "hkcu"
    START_MENU = "C:\\users\\{user}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"
    OWN_SETTINGS = b"[ScreenSaver]\r\nFILENAME=C:\\anims\\mine.flx\r\nFLOXING=3\r\n"
    PREVIOUS_SAVER = "C:\\windows\\system32\\other.scr"

    @classmethod
    def prepare(cls):
        users = os.path.join(cls.prefix.path, "drive_c", "users")
        user, = [u for u in os.listdir(users) if u != "Public"]  # the name Wine gives the Unix user
        for name in ("INSTDIR", "START_MENU"):
            setattr(cls, name, getattr(cls, name).format(user=user))
        cls.SAVER_DIR = cls.INSTDIR
        with open(windows_path(cls.prefix.path, "C:\\windows\\FLOXA.INI"), "wb") as f:
            f.write(cls.OWN_SETTINGS)
        # Every Windows has the user's own classes root; a fresh Wine prefix makes it when first written.
        cls.prefix.run("reg", "add", "HKCU\\Software\\Classes", "/f")
        cls.prefix.run("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", cls.PREVIOUS_SAVER,
                       "/f")

    def own_settings(self):
        with open(self.local("C:\\windows\\FLOXA.INI"), "rb") as f:
            return f.read()

    def test_1_installs_for_this_user_and_sets_the_saver(self):
        self.check_installed()
        self.assertIsNone(self.prefix.value("hklm\\software\\classes\\.flx", "@"))
        self.assertEqual(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'),
                         reg_text(self.SAVER_DIR + "\\FLXSCRS.SCR"))
        self.assertEqual(self.own_settings(), self.OWN_SETTINGS)

    def test_2_uninstall_gives_back_the_saver_and_keeps_the_settings(self):
        self.check_uninstalled()
        self.assertEqual(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'),
                         reg_text(self.PREVIOUS_SAVER))
        self.assertEqual(self.own_settings(), self.OWN_SETTINGS)


if __name__ == "__main__":
    e2e.main(globals(), "SETUP", "DEMO")
