"""FLOXA-setup.exe as an administrator's silent deployment and as one user's install, each in a fresh
copy of the tests' Wine prefix, over the saver's settings as users have them (none, the player's
alone, their own, a name whose file is gone) and into a folder that the code page cannot write:
what it puts in place, the real FLOXA.INI read back, a .flx opened through the association in the
player's window on the X display, the saver run from where the control panel looks and showing
the demo at once, the language its windows speak, and what the uninstaller leaves behind, compared
file by file and key by key with the prefix before."""

import math
import os
import struct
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

    def __init__(self, base, locale):
        self.dir = tempfile.mkdtemp(prefix="floxa-setup-", dir=os.path.dirname(base))
        self.path = os.path.join(self.dir, "prefix")
        copied = subprocess.run(["bash", "-c", 'source "$0"; floxa_copy_prefix "$1" "$2"',
                                 os.path.join(os.path.dirname(TOOLS.wine_run), "prefixcopy.sh"), base, self.path],
                                capture_output=True, text=True, timeout=300)
        assert copied.returncode == 0, copied.stderr
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEDLLOVERRIDES=OVERRIDES, LC_ALL=locale)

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
    """A path as a .reg file writes it inside a string (Wine writes what is past ASCII as \\x escapes)."""
    escaped = path.replace("\\", "\\\\").replace('"', '\\"')
    return '"' + "".join(c if ord(c) < 0x80 else "\\x%04x" % ord(c) for c in escaped) + '"'


def read_settings(path, codepage):
    """FLOXA.INI as {section: {key: value}}, read as the profile functions read it; None without one."""
    if not os.path.exists(path):
        return None
    sections, section = {}, None
    with open(path, "rb") as f:
        for line in f.read().decode(codepage).splitlines():
            line = line.strip()
            if line.startswith("["):
                section = sections.setdefault(line[1:line.index("]")], {})
            elif "=" in line and section is not None:
                key, _, value = line.partition("=")
                section[key.strip()] = value.strip()
    return sections


def shortcut_parts(path):
    """(working folder, arguments) of a .lnk file, read from its string data."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & 0x01:  # an item id list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x02:  # link info
        at += struct.unpack_from("<I", data, at)[0]
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            size = count * (2 if unicode else 1)
            # Wine counts the string's NUL in; Windows does not.
            strings[name] = data[at + 2:at + 2 + size].decode("utf-16-le" if unicode else "cp1252").rstrip("\0") or None
            at += 2 + size
    return strings.get("folder"), strings.get("arguments")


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

    def wait_for_titled(self, start, seconds):
        """The full title (as UTF-8 _NET_WM_NAME) of a mapped top-level window whose title begins
        with `start`, and the window, or (None, None) when none came within `seconds`."""
        utf8_name = self.display.intern_atom("_NET_WM_NAME")
        utf8 = self.display.intern_atom("UTF8_STRING")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for w in self.root.query_tree().children:
                try:
                    prop = w.get_full_property(utf8_name, utf8)
                    title = prop.value.decode("utf-8") if prop else ""
                    if title.startswith(start) and w.get_attributes().map_state == self._X.IsViewable:
                        return title, w
                except Exception:  # a window that went away while we looked
                    continue
            time.sleep(0.1)
        return None, None

    def close_window(self, w):
        from Xlib import protocol
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                                  data=(32, [delete, self._X.CurrentTime, 0, 0, 0])))
        self.display.flush()


def connect_screen():
    """One connection for a whole class: Xvfb starts afresh when its last client leaves, and
    refuses whoever connects meanwhile."""
    for attempt in range(50):
        try:
            return Screen()
        except Exception:  # caught mid-reset by the previous test's last client leaving
            if attempt == 49:
                raise
            time.sleep(0.1)


class Installed:
    """One silent install, in a prefix of its own, that the test steps of a class share in order:
    what it put in place, the saver's settings it leaves, the saver's first run, the uninstall."""
    maxDiff = None

    SWITCHES = ()
    INSTDIR = ""
    SAVER_DIR = ""
    ROOT = ""  # where the association and the uninstall entry go
    START_MENU = ""
    LOCALE = "C.UTF-8"  # a Western interface language and code page 1252
    CODEPAGE = "cp1252"
    BASE_PREFIX = None  # the tests' prefix unless named (a tools/scripts script that makes one)
    SETTINGS_BEFORE = None  # FLOXA.INI as the user has it before setup runs, or None for none
    INSTALLS = 1  # how many times setup runs, one after the other
    SETUP_TITLE = "FLOXA for Win32 Setup"
    UNINSTALL_TITLE = "FLOXA for Win32 Uninstall"

    @classmethod
    def setUpClass(cls):
        base = TOOLS.prefix(cls.BASE_PREFIX) if cls.BASE_PREFIX else os.environ["WINEPREFIX"]
        cls.prefix = Prefix(base, cls.LOCALE)
        cls.screen = connect_screen()
        cls.addClassCleanup(cls.screen.display.close)
        users = os.path.join(cls.prefix.path, "drive_c", "users")
        cls.user, = [u for u in os.listdir(users) if u != "Public"]  # the name Wine gives the Unix user
        for name in ("INSTDIR", "SAVER_DIR", "START_MENU"):
            setattr(cls, name, getattr(cls, name).format(user=cls.user))
        cls.SAVER_DIR = cls.SAVER_DIR or cls.INSTDIR
        if cls.SETTINGS_BEFORE is not None:
            with open(windows_path(cls.prefix.path, SETTINGS), "wb") as f:
                f.write(cls.SETTINGS_BEFORE)
        cls.prepare()
        cls.settings_before = cls.settings()
        cls.files_before = cls.prefix.files()
        cls.registry_before = cls.prefix.registry()
        for _ in range(cls.INSTALLS):
            cls.install = cls.prefix.run(SETUP, "/S", *cls.SWITCHES)

    @classmethod
    def prepare(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        cls.prefix.remove()

    @classmethod
    def settings(cls):
        return read_settings(windows_path(cls.prefix.path, SETTINGS), cls.CODEPAGE)

    def local(self, path):
        return windows_path(self.prefix.path, path)

    def expected_settings(self):
        """FLOXA.INI after setup: what was there, with the demo's name wherever no file was named."""
        settings = {s: dict(keys) for s, keys in (self.settings_before or {}).items()}
        saver = settings.setdefault("ScreenSaver", {})
        name = saver.get("FILENAME", "")
        if not (name and os.path.isfile(self.local(name))):
            saver["FILENAME"] = self.INSTDIR + "\\demo.flx"
        return settings

    def test_1_installs_every_file_and_key(self):
        self.assertEqual(self.install.returncode, 0, self.install.stderr)
        for name in ("flxwin.exe", "flxtool.exe", "demo.flx", "README.txt", "uninstall.exe"):
            self.assertTrue(os.path.isfile(self.local(self.INSTDIR + "\\" + name)), name)
        saver_files = ("FLXSCRS.SCR", "flxscr31.exe")
        for name in saver_files:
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
        self.assertEqual(self.prefix.value(uninstall, '"Publisher"'), '"The FLOXA developers"')
        self.assertEqual(self.prefix.value(uninstall, '"UninstallString"'),
                         reg_text('"' + self.INSTDIR + '\\uninstall.exe"'))
        self.assertEqual(self.prefix.value(uninstall, '"DisplayIcon"'),
                         reg_text('"' + self.INSTDIR + '\\flxwin.exe",0'))
        # Apps & features shows the kilobytes of every file setup put in place, the saver's too.
        folder = self.local(self.INSTDIR)
        size = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
        if self.SAVER_DIR != self.INSTDIR:
            size += sum(os.path.getsize(self.local(self.SAVER_DIR + "\\" + n)) for n in saver_files)
        self.assertEqual(self.prefix.value(uninstall, '"EstimatedSize"'), "dword:%08x" % math.ceil(size / 1024))
        menu = self.local(self.START_MENU)
        self.assertEqual(sorted(os.listdir(menu)), ["FLOXA demo.lnk", "FLOXA.lnk"])
        for name, arguments in (("FLOXA.lnk", None), ("FLOXA demo.lnk", '"' + self.INSTDIR + '\\demo.flx"')):
            with self.subTest(shortcut=name):
                self.assertEqual(shortcut_parts(os.path.join(menu, name)), (self.INSTDIR, arguments))

    def test_2_the_saver_names_an_animation_that_is_there(self):
        self.assertEqual(self.settings(), self.expected_settings())

    def test_3_the_saver_shows_figures_at_its_first_run(self):
        screen = self.screen
        saver = subprocess.Popen([TOOLS.wine_run, self.SAVER_DIR + "\\FLXSCRS.SCR", "/s"], env=self.prefix.env,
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
            self.assertIsNone(screen.window("Error!"))
            time.sleep(2)  # it ignores the pointer in its first 1.7 s
            subprocess.run(["xdotool", "mousemove", "300", "300"], check=True)
            subprocess.run(["xdotool", "mousemove", "320", "330"], check=True)
            self.assertEqual(saver.wait(timeout=30), 0)
        finally:
            if saver.poll() is None:
                saver.kill()
            self.prefix.settle()

    def test_5_uninstall_leaves_nothing_behind(self):
        self.prefix.run(self.INSTDIR + "\\uninstall.exe", "/S")
        self.assertEqual(self.settings(), self.settings_before)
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
        and the saver opened, the display driver's entry, the pending deletions (checked above), and
        the fonts it finds on the machine, which it registers again, under the names of the
        program's locale, whenever the machine's fonts have changed since the prefix was made."""
        return (key.startswith(("hkcu\\software\\wine\\", "hklm\\software\\wine\\",
                                "hklm\\software\\microsoft\\windows\\currentversion\\mmdevices\\",
                                "hklm\\system\\currentcontrolset\\control\\class\\"))
                or key in ("hklm\\software\\microsoft\\windows nt\\currentversion\\fonts",
                           "hklm\\software\\microsoft\\windows\\currentversion\\fonts")
                or "session manager" in key or "\\volatile environment" in key)


class ShowsItsWindows:
    """For one install in each language: setup and its uninstaller run with their pages."""

    def test_4_setup_and_its_uninstaller_speak_the_interface_language(self):
        for program, title in ((SETUP, self.SETUP_TITLE), (self.INSTDIR + "\\uninstall.exe", self.UNINSTALL_TITLE)):
            with self.subTest(program=program):
                shown = subprocess.Popen([TOOLS.wine_run, program], env=self.prefix.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                window = None
                try:
                    got, window = self.screen.wait_for_titled("FLOXA for Win32 ", 30)
                    self.assertEqual((got or "").strip(), title)
                finally:
                    # The uninstaller shows its pages from a copy of itself, which ends with them.
                    if window is not None:
                        self.screen.close_window(window)
                    try:
                        shown.wait(timeout=30)
                    finally:
                        if shown.poll() is None:
                            shown.kill()
                        self.prefix.settle()


class ForEveryone(ShowsItsWindows, Installed, unittest.TestCase):
    """An administrator's silent install, the saver's settings not yet made."""

    INSTDIR = "C:\\Program Files\\FLOXA"
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"

    def test_2_the_saver_names_an_animation_that_is_there(self):
        super().test_2_the_saver_names_an_animation_that_is_there()
        self.assertIsNone(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'))
        with open(self.local(SETTINGS), "rb") as f:
            self.assertEqual(f.read(), b"[ScreenSaver]\r\nFILENAME=C:\\Program Files\\FLOXA\\demo.flx\r\n")

    def test_2b_a_flx_opens_in_the_player_through_the_association(self):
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


class ForEveryoneOverThePlayersSettings(Installed, unittest.TestCase):
    """An administrator's install after the player has written its own section, and only that."""

    INSTDIR = "C:\\Program Files\\FLOXA"
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"
    SETTINGS_BEFORE = b"[Player]\r\nSCALE=2\r\nSOUND=OFF\r\nPLACE=DRAGGED\r\nX=140\r\nY=-20\r\n"


class ForEveryoneTwice(Installed, unittest.TestCase):
    """An administrator's install made again over itself, into a folder it made, over the player's
    settings: the second run finds the demo named and writes nothing, and the uninstaller still
    takes back what the first one wrote and made."""

    SWITCHES = ("/D=C:\\My Apps\\FLOXA",)
    INSTDIR = "C:\\My Apps\\FLOXA"
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"
    SETTINGS_BEFORE = ForEveryoneOverThePlayersSettings.SETTINGS_BEFORE
    INSTALLS = 2


class ForOneUser(Installed, unittest.TestCase):
    """One user's silent install that makes FLOXA the screen saver, the saver's settings not yet made."""

    SWITCHES = ("/CURRENTUSER", "/SAVER")
    INSTDIR = "C:\\users\\{user}\\AppData\\Local\\Programs\\FLOXA"
    ROOT = "hkcu"
    START_MENU = "C:\\users\\{user}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"
    PREVIOUS_SAVER = "C:\\windows\\system32\\other.scr"

    @classmethod
    def prepare(cls):
        # Every Windows has the user's own classes root; a fresh Wine prefix makes it when first written.
        cls.prefix.run("reg", "add", "HKCU\\Software\\Classes", "/f")
        cls.prefix.run("reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", cls.PREVIOUS_SAVER,
                       "/f")

    def test_2_the_saver_names_an_animation_that_is_there(self):
        super().test_2_the_saver_names_an_animation_that_is_there()
        self.assertIsNone(self.prefix.value("hklm\\software\\classes\\.flx", "@"))
        self.assertEqual(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'),
                         reg_text(self.SAVER_DIR + "\\FLXSCRS.SCR"))

    def test_5_uninstall_leaves_nothing_behind(self):
        super().test_5_uninstall_leaves_nothing_behind()
        self.assertEqual(self.prefix.value("hkcu\\control panel\\desktop", '"SCRNSAVE.EXE"'),
                         reg_text(self.PREVIOUS_SAVER))


class ForOneUserOverTheirOwnSettings(ForOneUser):
    """One user's install over settings that name an animation of their own: nothing of them changes."""

    SETTINGS_BEFORE = b"[ScreenSaver]\r\nFILENAME=C:\\anims\\mine.flx\r\nFLOXING=3\r\n"

    @classmethod
    def prepare(cls):
        super().prepare()
        os.makedirs(windows_path(cls.prefix.path, "C:\\anims"))
        shutil.copy(DEMO, windows_path(cls.prefix.path, "C:\\anims\\mine.flx"))

    def test_2_the_saver_names_an_animation_that_is_there(self):
        super().test_2_the_saver_names_an_animation_that_is_there()
        with open(self.local(SETTINGS), "rb") as f:
            self.assertEqual(f.read(), self.SETTINGS_BEFORE)


class ForOneUserOverAGoneAnimation(ForOneUser):
    """One user's install over settings whose animation was deleted: the demo takes its place, the
    other settings stay, and uninstalling gives the old name back."""

    SETTINGS_BEFORE = b"[ScreenSaver]\r\nFILENAME=C:\\anims\\gone.flx\r\nWAITUSE=CUSTOM\r\nFLOXING=3\r\n"


class IntoAFolderTheCodePageCannotWrite(Installed, unittest.TestCase):
    """An administrator's install under code page 1252 into a new folder with a Japanese name, as
    Wine passes it (quoted, for its blanks): the settings hold the demo's short name, which the
    saver opens, and the uninstaller removes the folders setup made."""

    SWITCHES = ("/D=C:\\My Apps\\フロクサ FLOXA",)
    INSTDIR = "C:\\My Apps\\フロクサ FLOXA"
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"

    def expected_settings(self):
        return {"ScreenSaver": {"FILENAME": self.settings()["ScreenSaver"]["FILENAME"]}}

    def test_2_the_saver_names_an_animation_that_is_there(self):
        super().test_2_the_saver_names_an_animation_that_is_there()
        name = self.settings()["ScreenSaver"]["FILENAME"]
        self.assertTrue(name.isascii() and name.endswith("\\demo.flx") and "~" in name, name)
        self.assertFalse(os.path.exists(self.local("C:\\My Apps\\FLOXA")))  # the whole /D= was taken


class InJapanese(ShowsItsWindows, Installed, unittest.TestCase):
    """An administrator's install by a user whose interface language is Japanese (code page 932),
    into the same folder: its windows speak Japanese, and the settings hold the folder's own name."""

    SWITCHES = IntoAFolderTheCodePageCannotWrite.SWITCHES
    INSTDIR = IntoAFolderTheCodePageCannotWrite.INSTDIR
    SAVER_DIR = "C:\\windows\\system32"
    ROOT = "hklm"
    START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FLOXA"
    LOCALE = "ja_JP.UTF-8"
    CODEPAGE = "cp932"
    BASE_PREFIX = "japaneseprefix.sh"
    SETUP_TITLE = "FLOXA for Win32 セットアップ"
    UNINSTALL_TITLE = "FLOXA for Win32 アンインストール"


SETTINGS = "C:\\windows\\FLOXA.INI"


class ThroughItsPagesInJapanese(unittest.TestCase):
    """Setup walked through its pages, as a user clicks them, by one whose interface language is
    Japanese: each page and the finish page speak Japanese, and the install is made."""

    TOP = "FLOXA for Win32 "  # the start of the setup window's title

    def texts(self):
        got = TOOLS.run("windowtexts.exe", self.TOP, env=self.prefix.env)
        return got.stdout if got.returncode == 0 else ""

    def wait_for_text(self, text, seconds=60):
        shown = ""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            shown = self.texts()
            if text in shown:
                return shown
            time.sleep(0.3)
        self.fail(f"{text!r} never shown; last shown: {shown!r}")

    def press(self, text):
        pressed = TOOLS.run("windowtexts.exe", self.TOP, "click", text, env=self.prefix.env)
        self.assertEqual(pressed.returncode, 0, pressed.stderr)

    def test_its_pages_speak_japanese_and_install(self):
        self.prefix = Prefix(TOOLS.prefix("japaneseprefix.sh"), "ja_JP.UTF-8")
        self.addCleanup(self.prefix.remove)
        setup = subprocess.Popen([TOOLS.wine_run, SETUP], env=self.prefix.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            self.wait_for_text("次へ(&N) >")  # the folder page
            self.press("次へ(&N) >")
            self.wait_for_text("インストール(&I)")  # the page of parts
            self.press("インストール(&I)")
            finish = self.wait_for_text("デモを踊らせる")
            self.assertIn("FLOXA for Win32 は、このコンピュータにインストールされました。", finish)
            self.press("デモを踊らせる")  # not this time
            self.press("完了(&F)")
            self.assertEqual(setup.wait(timeout=30), 0)
        finally:
            if setup.poll() is None:
                setup.kill()
            self.prefix.settle()
        settings = read_settings(windows_path(self.prefix.path, SETTINGS), "cp932")
        self.assertEqual(settings, {"ScreenSaver": {"FILENAME": "C:\\Program Files\\FLOXA\\demo.flx"}})




if __name__ == "__main__":
    e2e.main(globals(), "SETUP", "DEMO")
