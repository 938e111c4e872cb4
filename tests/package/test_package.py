"""The Debian package as a Debian user gets it: checked by lintian, its files and dependencies read
back, then installed for real with apt (as root, removed again with dpkg --purge whatever
happens, nothing of it left under /usr) or, where that cannot be, unpacked into a folder that the
desktop's search paths name. Once installed: the desktop knows .flx files by name and by content
(xdg-mime, through both of its readers), opens them with flxtool play (gio open, as a file
manager does) showing frame 0 first, and XScreenSaver, with its stock list of hacks and the one
line the README adds, lists FLOXA in xscreensaver-settings with its settings, previews it without
sound and runs it full screen with the installed demo and its sound.

usage: test_package.py FLOXA.deb FLXTOOL"""

import atexit
import fcntl
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux"))
import linux_support  # noqa: E402
from linux_support import e2e_support, hack_processes, own_xvfb, screen_of, stop, wait_until  # noqa: E402

DEB, FLXTOOL = map(os.path.abspath, sys.argv[1:3])
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings_probe.py")
TMP = e2e_support.temporary_folder("floxa_package_")
os.chmod(TMP, 0o755)  # the XScreenSaver programs run as nobody
MIME_TYPE = "application/x-floxa"
HACK = "/usr/libexec/xscreensaver/floxa-troupe"
APP_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver"


def run(*args, **options):
    options.setdefault("timeout", 120)
    return subprocess.run(args, capture_output=True, text=True, **options)


def tail(path, size=3000):
    """The end of a log, for a failure's message."""
    try:
        with open(path, errors="replace") as f:
            return f.read()[-size:]
    except OSError:
        return ""


def players(flx):
    """Pids of the flxtool processes playing `flx`."""
    found = []
    for pid in hack_processes(flx):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if os.path.basename(f.read().split(b"\0")[0]) == b"flxtool":
                    found.append(pid)
        except OSError:
            continue
    return found


def window_of(screen, pid):
    """(x, y, width, height) of the mapped window that process `pid` shows (its _NET_WM_PID), at
    any depth, as a window manager may hold it in a frame of its own; None while there is none."""
    atom = screen.display.intern_atom("_NET_WM_PID")
    stack = list(screen.root.query_tree().children)
    while stack:
        w = stack.pop()
        try:
            owner = w.get_full_property(atom, 0)
            if owner is not None and owner.value[0] == pid and w.get_attributes().map_state == 2:  # IsViewable
                g = w.get_geometry()
                origin = screen.root.translate_coords(w, 0, 0)
                return origin.x, origin.y, g.width, g.height
            stack.extend(w.query_tree().children)
        except Exception:  # one that went away while we looked
            continue
    return None


def package_files():
    """The paths the package holds, without their leading '.', folders ending in '/'."""
    archive = subprocess.run(["dpkg-deb", "--fsys-tarfile", DEB], capture_output=True, timeout=60, check=True)
    names = subprocess.run(["tar", "-t"], input=archive.stdout, capture_output=True, timeout=60, check=True)
    return [name[1:] for name in names.stdout.decode().split("\n") if name not in ("", "./")]


def unpacked():
    """The package's files in a folder of the test's own."""
    root = os.path.join(TMP, "contents")
    if not os.path.isdir(root):
        subprocess.run(["dpkg-deb", "-x", DEB, root], check=True, timeout=60)
    return root


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def frames_of(flx):
    return linux_support.frames_of(FLXTOOL, flx, TMP)


def shown_frame(pixels, frames):
    """The number of the frame that the screen area shows once, alone on black, or None."""
    lit = pixels.any(axis=2)
    if not lit.any():
        return None
    rows, cols = np.nonzero(lit)
    height, width = frames[0].shape[:2]
    top, left = rows.min(), cols.min()
    block = pixels[top:top + height, left:left + width]
    if block.shape[:2] != (height, width) or rows.max() >= top + height or cols.max() >= left + width:
        return None
    return next((n for n, f in enumerate(frames) if np.array_equal(block, f)), None)


class PackageTest(unittest.TestCase):
    """The .deb itself, before anything is installed."""

    def test_lintian_finds_no_error_nor_warning(self):
        checked = run("lintian", "--fail-on", "error,warning", "--info", DEB, timeout=600)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertNotRegex(checked.stdout, r"(?m)^[EW]: ")

    def test_holds_the_programs_and_where_desktops_and_xscreensaver_look(self):
        files = package_files()
        for path in ["/usr/bin/flxtool", HACK, "/usr/share/xscreensaver/config/floxa-troupe.xml",
                     "/usr/share/floxa/demo.flx", "/usr/share/man/man1/flxtool.1.gz",
                     "/usr/share/man/man6/floxa-troupe.6.gz", "/usr/share/mime/packages/floxa.xml",
                     "/usr/share/applications/floxa.desktop", "/usr/share/doc/floxa/copyright",
                     "/usr/share/doc/floxa/changelog.gz", "/usr/share/doc/floxa/README.Debian"]:
            self.assertIn(path, files)
        root = unpacked()
        # The icon at each size is a PNG of that size, see-through around the figure, whole inside.
        icons = [f for f in files if f.startswith("/usr/share/icons/hicolor/") and not f.endswith("/")]
        self.assertGreaterEqual(len(icons), 3, icons)
        for icon in icons:
            size = re.match(r"/usr/share/icons/hicolor/(\d+)x(\d+)/apps/floxa\.png$", icon)
            self.assertIsNotNone(size, icon)
            self.assertEqual(png_size(root + icon), (int(size[1]), int(size[2])))
            # Read by another decoder than ours: ImageMagick's alpha at a corner and at the middle.
            alpha = run("convert", root + icon, "-alpha", "extract", "-format", "%[fx:p{0,0}] %[fx:p{w/2,h/2}]",
                        "info:")
            self.assertEqual(alpha.stdout.split(), ["0", "1"], icon + alpha.stderr)
        # The changelog's newest entry is the package's version.
        with gzip.open(root + "/usr/share/doc/floxa/changelog.gz", "rt") as f:
            logged = re.match(r"floxa \(([^)]+)\)", f.readline())[1]
        self.assertEqual(logged, run("dpkg-deb", "-f", DEB, "Version").stdout.strip())

    def test_mime_entry_knows_flx_by_name_and_by_magic(self):
        ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
        entry = ET.parse(unpacked() + "/usr/share/mime/packages/floxa.xml").getroot().find("m:mime-type", ns)
        self.assertEqual(entry.get("type"), MIME_TYPE)
        self.assertEqual([g.get("pattern") for g in entry.findall("m:glob", ns)], ["*.flx"])
        matches = entry.findall("m:magic/m:match", ns)
        self.assertEqual([(m.get("type"), m.get("offset"), m.get("value")) for m in matches],
                         [("string", "0", "FLXDAT")])

    def test_desktop_entry_opens_the_type_with_flxtool_play(self):
        desktop = unpacked() + "/usr/share/applications/floxa.desktop"
        validated = run("desktop-file-validate", desktop)
        self.assertEqual((validated.returncode, validated.stdout), (0, ""), validated.stderr)
        with open(desktop) as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(fields["MimeType"].rstrip(";").split(";"), [MIME_TYPE])
        self.assertEqual(fields["Exec"], "flxtool play %f")
        self.assertEqual(fields["Icon"], "floxa")

    def test_depends_on_the_package_of_every_library_the_programs_load(self):
        depends = run("dpkg-deb", "-f", DEB, "Depends").stdout
        named = {d.split()[0] for d in depends.split(",")}
        root = unpacked()
        for program in ["/usr/bin/flxtool", HACK]:
            needed = re.findall(r"NEEDED\s+(\S+)", run("objdump", "-p", root + program).stdout)
            self.assertTrue(needed, program)
            for library in needed:
                # The library as the loader finds it, and the package it comes from.
                path = re.search(rf"^\s*{re.escape(library)} .*=> (\S+)$", run("ldconfig", "-p").stdout, re.M)
                self.assertIsNotNone(path, library)
                owner = run("dpkg", "-S", os.path.realpath(path[1]))
                if owner.returncode != 0:
                    owner = run("dpkg", "-S", path[1])
                package = owner.stdout.split(":")[0]
                with self.subTest(program=program, library=library):
                    self.assertIn(package, named, depends)


class Installed:
    """The package installed for the tests below: by apt when the test runs as root and no floxa
    package was there before it, else unpacked into a folder that XDG_DATA_DIRS and PATH name."""

    real = False
    env = dict(os.environ)

    @classmethod
    def install(cls):
        if getattr(cls, "done", False):
            return
        cls.done = True
        if os.geteuid() == 0:
            cls.lock_machine()
        before = run("dpkg-query", "-W", "-f=${Status}", "floxa").stdout
        if os.geteuid() == 0 and "installed" not in before:
            # Removed whatever happens to the tests, even when the install itself half failed.
            atexit.register(cls.purge)
            # As the README has users install it: apt takes the file and what it depends on.
            installed = run("apt-get", "install", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", DEB, timeout=600,
                            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
            assert installed.returncode == 0, installed.stdout + installed.stderr
            cls.real = True
            cls.share = "/usr/share"
            return
        root = os.path.join(TMP, "root")
        subprocess.run(["dpkg-deb", "-x", DEB, root], check=True, timeout=60)
        cls.share = root + "/usr/share"
        subprocess.run(["update-mime-database", cls.share + "/mime"], check=True, capture_output=True, timeout=120)
        subprocess.run(["update-desktop-database", cls.share + "/applications"], check=True, timeout=60)
        cls.env = dict(os.environ, XDG_DATA_DIRS=f"{cls.share}:/usr/local/share:/usr/share",
                       PATH=f"{root}/usr/bin:{os.environ['PATH']}")

    @staticmethod
    def lock_machine():
        """Held until the program ends, after its purge: another run of this test on the same
        machine (from another build tree) waits instead of installing or purging beneath it."""
        folder = "/run/lock" if os.path.isdir("/run/lock") else "/tmp"  # a container may have no /run/lock
        lock = open(os.path.join(folder, "floxa-package-test.lock"), "w")
        deadline = time.monotonic() + 900
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                assert time.monotonic() < deadline, "another run of the package test held the machine for 15 minutes"
                time.sleep(1)
        Installed.lock = lock

    @staticmethod
    def dpkg(*args):
        """dpkg, once its lock is free: apt or dpkg run by someone else holds it a while."""
        deadline = time.monotonic() + 300
        while True:
            done = run("dpkg", *args, timeout=300)
            if done.returncode == 0 or "lock" not in done.stderr or time.monotonic() > deadline:
                return done
            time.sleep(2)

    @classmethod
    def purge(cls):
        if run("dpkg-query", "-W", "-f=${Status}", "floxa").stdout.strip():
            cls.dpkg("--purge", "floxa")


class DesktopTest(unittest.TestCase):
    """.flx files on the desktop once the package is installed."""

    @classmethod
    def setUpClass(cls):
        Installed.install()
        cls.demo = os.path.join(TMP, "the demo.flx")  # a space, as file managers pass names whole
        shutil.copyfile(Installed.share + "/floxa/demo.flx", cls.demo)
        cls.renamed = os.path.join(TMP, "renamed")
        shutil.copyfile(cls.demo, cls.renamed)

    def xdg_mime(self, desktop, *args):
        env = dict(Installed.env)
        env.pop("XDG_CURRENT_DESKTOP", None)
        if desktop:
            env["XDG_CURRENT_DESKTOP"] = desktop
        result = run("xdg-mime", "query", *args, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def test_type_by_name_and_by_content(self):
        # No desktop: xdg-mime asks `mimetype` (File::MimeInfo); GNOME's: it asks gio.
        for desktop in ("", "GNOME"):
            for path in (self.demo, self.renamed):
                with self.subTest(desktop=desktop or "generic", path=os.path.basename(path)):
                    self.assertEqual(self.xdg_mime(desktop, "filetype", path), MIME_TYPE)
        # By content only the programs' own magic, letter case included, as the programs refuse
        # anything else.
        for name, start in (("notes.txt", b"FLXDA is not the magic\n"), ("lower", b"flxdat" + bytes(122))):
            path = os.path.join(TMP, name)
            with open(path, "wb") as f:
                f.write(start)
            for desktop in ("", "GNOME"):
                with self.subTest(desktop=desktop or "generic", path=name):
                    self.assertNotEqual(self.xdg_mime(desktop, "filetype", path), MIME_TYPE)

    def test_file_managers_show_the_types_name_and_icon(self):
        # As GLib tells file managers, from the MIME database the package's entry went into.
        script = ("from gi.repository import Gio; import sys; t = sys.argv[1]; "
                  "print(Gio.content_type_get_description(t)); print(*Gio.content_type_get_icon(t).get_names())")
        told = run(sys.executable, "-c", script, MIME_TYPE, env=Installed.env)
        self.assertEqual(told.returncode, 0, told.stderr)
        description, icons = told.stdout.splitlines()
        self.assertEqual(description, "FLOXA animation")
        self.assertEqual(icons.split()[0], "floxa", "the figure's icon first")

    def test_default_application_is_ours(self):
        for desktop in ("", "GNOME"):
            with self.subTest(desktop=desktop or "generic"):
                self.assertEqual(self.xdg_mime(desktop, "default", MIME_TYPE), "floxa.desktop")

    def test_opened_as_file_managers_open_it_the_demo_plays_from_frame_0(self):
        width, height, frames = frames_of(self.demo)
        # On this display of under 192 DPI play grows the 40 x 40 demo by 6, to 240 pixels, the
        # size its exports have too.
        self.assertEqual((width, height), (40, 40))
        width, height = 240, 240
        frames = [np.repeat(np.repeat(f, 6, axis=0), 6, axis=1) for f in frames]
        xvfb, display = own_xvfb("640x480x24")
        self.addCleanup(stop, xvfb)
        env = dict(Installed.env, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("XDG_CURRENT_DESKTOP", None)
        screen = screen_of(display)
        self.addCleanup(screen.display.close)
        # A desktop has its window manager, which leaves the borderless window where it asks to be.
        manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, manager)
        check = screen.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        self.assertTrue(wait_until(lambda: screen.root.get_full_property(check, 0) is not None, 20), "openbox is up")
        # GLib's launcher (GNOME's and most file managers'), and xdg-utils' for desktops without one,
        # which waits for the program it starts.
        for launcher in (["gio", "open"], ["xdg-open"]):
            with self.subTest(launcher=launcher[0]):
                flx = os.path.join(TMP, f"opened by {launcher[0]}.flx")
                shutil.copyfile(self.demo, flx)
                # Its output left alone: the player keeps it open after the launcher has gone.
                opener = subprocess.Popen([*launcher, flx], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
                self.addCleanup(lambda p=opener: p.poll() is None and (p.kill(), p.wait()))
                self.addCleanup(lambda f=flx: [os.kill(pid, 15) for pid in players(f)])
                self.assertTrue(wait_until(lambda: players(flx), 20), "nothing played the file")
                player = players(flx)[0]
                with open(f"/proc/{player}/cmdline", "rb") as f:
                    self.assertEqual(f.read().split(b"\0")[1:3], [b"play", flx.encode()])
                geometry = wait_until(lambda: window_of(screen, player), 20)
                self.assertEqual(geometry, (0, 0, width, height))
                first = None
                while first is None and players(flx):
                    shot = screen.pixels(0, 0, width, height)
                    first = next((n for n, f in enumerate(frames) if np.array_equal(shot, f)), None)
                self.assertEqual(first, 0, "the first picture is frame 0")
                for pid in players(flx):
                    os.kill(pid, 15)
                self.assertTrue(wait_until(lambda: window_of(screen, player) is None, 20))

    def test_manual_pages_are_found(self):
        if not Installed.real:
            self.skipTest("man looks in /usr/share/man")
        for page, section in (("flxtool", "1"), ("floxa-troupe", "6")):
            found = run("man", "-w", page)
            self.assertEqual(found.stdout.strip(), f"/usr/share/man/man{section}/{page}.{section}.gz", found.stderr)
        # Every option of the hack's usage has its place in its page, which man shows without a warning.
        shown = run("man", "--warnings=all", "floxa-troupe", env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual(shown.stderr, "")
        usage = run(HACK, "--no-such-option").stderr
        options = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]+)", usage))
        self.assertGreaterEqual(options, {"--file", "--count", "--wait", "--sound", "-root", "-window-id"})
        for option in options:
            self.assertRegex(shown.stdout, rf"(?m)^ +{re.escape(option)}\b", option)


def stock_programs():
    """XScreenSaver's stock list of hacks as its app-defaults file gives it, from the line after
    "*programs:"."""
    with open(APP_DEFAULTS) as f:
        text = f.read()
    value = re.search(r"^\*programs:[ \t]*\\\n(.*?[^\\])\n", text, re.S | re.M)[1]
    return value.rstrip()


def as_nobody(*command):
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]


class XScreenSaverTest(unittest.TestCase):
    """The installed hack in the real XScreenSaver, run as a user (it runs no hack as root), with
    its stock list of hacks and the line the README has users add."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("xscreensaver") is None:
            raise unittest.SkipTest("xscreensaver is not installed")
        Installed.install()
        if not Installed.real:
            raise unittest.SkipTest("XScreenSaver looks for hacks and their settings only under /usr")
        if os.geteuid() != 0:
            raise unittest.SkipTest("the test runs XScreenSaver as nobody")

    def setUp(self):
        # Short: the accessibility bus's socket goes under it, where a name has at most 107 bytes.
        self.home = os.path.join(TMP, self._testMethodName.split("_")[1])
        self.runtime = os.path.join(self.home, "runtime")
        self.sound = os.path.join(self.home, "sound")
        for folder in (self.home, self.runtime, self.sound):
            os.makedirs(folder, mode=0o700)
            shutil.chown(folder, "nobody")
        # Our line first, before the stock entries, as the README has users add it.
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode: random\nlock: False\nfade: False\nunfade: False\nsplash: False\ntimeout: 1:00:00\n"
                    "dpmsEnabled: False\n"
                    f'programs: \\\n\t\t\t\t"FLOXA" floxa-troupe --root --sound \\n\\\n{stock_programs()}\n')
        shutil.chown(os.path.join(self.home, ".xscreensaver"), "nobody")
        self.xvfb, self.display = own_xvfb("1024x768x24")
        self.addCleanup(stop, self.xvfb)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "DISPLAY": self.display, "LANG": "C.UTF-8",
                    "XDG_RUNTIME_DIR": self.runtime, "SDL_AUDIODRIVER": "disk"}

    def troupes(self):
        """The hacks running on this test's display."""
        found = []
        for pid in hack_processes("floxa-troupe"):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    # XScreenSaver gives its hacks the display with the screen's number.
                    if set(f.read().split(b"\0")) & {f"DISPLAY={self.display}{s}".encode() for s in ("", ".0")}:
                        found.append(pid)
            except OSError:
                continue
        return found

    def test_settings_list_it_show_its_settings_and_preview_it_without_sound(self):
        probe = shutil.copy(PROBE, os.path.join(self.home, "probe.py"))
        env = dict(self.env, SDL_DISKAUDIOFILE=os.path.join(self.sound, "preview.raw"))
        log = os.path.join(self.home, "settings.log")
        script = (f"xscreensaver-settings >'{log}' 2>&1 & settings=$!; /usr/bin/python3 '{probe}' FLOXA; "
                  "kill $settings")
        errors = open(probe + ".log", "w")
        self.addCleanup(errors.close)
        session = subprocess.Popen(as_nobody("env", "-i", *[f"{k}={v}" for k, v in env.items()], "dbus-run-session",
                                             "--", "sh", "-c", script),
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, text=True,
                                   cwd=self.home)
        self.addCleanup(session.stdout.close)
        self.addCleanup(lambda: session.poll() is None and (session.kill(), session.wait()))

        def step():
            for line in session.stdout:
                if line.startswith("probe: "):
                    return json.loads(line[len("probe: "):])
            return {}

        listed = step()
        self.assertIn("FLOXA", listed.get("hacks", []), tail(log) + tail(probe + ".log"))
        self.assertIn("Abstractile", listed["hacks"], "the stock hacks are listed beside it")

        # Chosen in the list, it plays in the preview, in the window the settings program names.
        self.assertTrue(wait_until(self.troupes, 20), tail(log) + tail(probe + ".log"))
        pid = self.troupes()[0]
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            cmdline = f.read().split(b"\0")
        self.assertIn(b"--sound", cmdline)
        self.assertEqual(os.path.realpath(f"/proc/{pid}/exe"), HACK)
        window = int(cmdline[cmdline.index(b"--window-id") + 1], 16)
        screen = screen_of(self.display)
        self.addCleanup(screen.display.close)
        preview = screen.display.create_resource_object("window", window)
        geometry = preview.get_geometry()
        origin = screen.root.translate_coords(preview, 0, 0)
        _, _, frames = frames_of("/usr/share/floxa/demo.flx")
        shown = wait_until(lambda: shown_frame(screen.pixels(origin.x, origin.y, geometry.width, geometry.height),
                                               frames) is not None, 15)
        self.assertTrue(shown, "a figure of the installed demo dances in the preview")
        # Without sound: its SDL audio device, a file here, is never opened.
        time.sleep(1)
        self.assertFalse(os.path.exists(os.path.join(self.sound, "preview.raw")), "the preview opened a sound device")

        session.stdin.write("next\n")
        session.stdin.flush()
        dialog = step()
        for label in ("Animation file (.flx)", "Figures", "Frame period in units of 17 ms (0: the file's own)",
                      "Sound"):
            self.assertIn(label, dialog.get("settings", []))
        self.assertIn("Sound", dialog["checked"], "the dialog reads --sound from the command line")
        session.stdin.close()
        session.wait(timeout=30)

    def test_daemon_runs_it_full_screen_with_the_demo_and_sound(self):
        env = dict(self.env, SDL_DISKAUDIOFILE=os.path.join(self.sound, "full.raw"))
        environment = ["env", "-i", *[f"{k}={v}" for k, v in env.items()]]
        log = open(os.path.join(self.home, "xscreensaver.log"), "w")
        self.addCleanup(log.close)
        daemon = subprocess.Popen(as_nobody(*environment, "xscreensaver", "-no-splash", "-verbose"), stdout=log,
                                  stderr=subprocess.STDOUT, cwd=self.home)
        self.addCleanup(stop, daemon)

        def command(*args):
            return run(*as_nobody(*environment, "xscreensaver-command", *args), cwd=self.home, timeout=30)

        answered = wait_until(lambda: daemon.poll() is not None or command("-time").returncode == 0, 60)
        self.assertIsNone(daemon.poll(), "the daemon exited before it answered\n" + tail(log.name))
        self.assertTrue(answered, "the daemon answers")
        # Our line is the list's first, numbered 1.
        self.assertEqual(command("-select", "1").returncode, 0)
        self.assertTrue(wait_until(self.troupes, 20), tail(log.name))
        pid = self.troupes()[0]
        self.assertEqual(os.path.realpath(f"/proc/{pid}/exe"), HACK, "found by name where Debian keeps hacks")
        _, _, frames = frames_of("/usr/share/floxa/demo.flx")
        screen = screen_of(self.display)
        try:
            shown = wait_until(lambda: shown_frame(screen.pixels(0, 0, 1024, 768), frames) is not None, 15)
        finally:
            screen.display.close()
        self.assertTrue(shown, "a figure of the installed demo dances on the screen")
        sound = os.path.join(self.sound, "full.raw")
        self.assertTrue(wait_until(lambda: os.path.exists(sound) and os.path.getsize(sound) > 0, 10),
                        "full screen, the sound plays")
        self.assertEqual(command("-deactivate").returncode, 0)
        self.assertTrue(wait_until(lambda: not self.troupes(), 20), "the hack ends with the saver")


class RemovedTest(unittest.TestCase):
    """Run last: dpkg --purge leaves nothing of the package under /usr, and the desktop's caches
    forget the type."""

    def test_purge_leaves_nothing(self):
        Installed.install()
        if not Installed.real:
            self.skipTest("nothing was installed")
        purged = Installed.dpkg("--purge", "floxa")
        self.assertEqual(purged.returncode, 0, purged.stdout + purged.stderr)
        left = [path for path in package_files() if not path.endswith("/") and os.path.lexists(path)]
        self.assertEqual(left, [])
        for folder in ("/usr/share/floxa", "/usr/share/doc/floxa"):
            self.assertFalse(os.path.exists(folder), folder)
        for cache in ("/usr/share/mime/globs2", "/usr/share/mime/magic", "/usr/share/applications/mimeinfo.cache"):
            if os.path.exists(cache):
                with open(cache, "rb") as f:
                    self.assertNotIn(b"x-floxa", f.read(), cache)


def load_tests(loader, tests, pattern):
    """In this order: the package, then installed, the removal last."""
    suite = unittest.TestSuite()
    for case in (PackageTest, DesktopTest, XScreenSaverTest, RemovedTest):
        suite.addTests(loader.loadTestsFromTestCase(case))
    return suite


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
