"""flxscr31.exe under Wine with a stand-in FLXSCRS.SCR of ours beside it, which writes down the
command line it was started with. Where the saver's side cannot see what the launcher did (the
exact text and show command it gave WinExec, its exit code), Wine's trace of the 16-bit calls and
of the DOS exit shows it."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE_RUN = LAUNCHER = STANDIN = TWO_LAUNCHERS = None
PREFIX = "FLXSCRS.SCR "
TRACE = "+relay,+int21"
SW_SHOWNORMAL = 1

# Wine's trace: the relay channel shows each 16-bit call with its arguments and each return with
# its value; the int21 channel shows the DOS exit with the registers the program ended with.
WINEXEC_CALLED = "Call KERNEL.166: WINEXEC("
WINEXEC_ARGUMENTS = re.compile(r'[0-9a-f]{4}:?[0-9a-f]{4} "([^"]*)",([0-9a-f]{4})\) ret=')
WINEXEC_RESULT = re.compile(r"Ret  KERNEL\.166: WINEXEC\(\) retval=([0-9a-f]{8})")
INITTASK_SHOW = re.compile(r"Ret  KERNEL\.91: INITTASK\(\) .* dx=([0-9a-f]{4})")
DOS_EXIT = re.compile(r"DOSVM_Int21Handler AX=4c([0-9a-f]{2}) .* SI=([0-9a-f]{4})")


class Folder:
    """A folder of the test's own holding the launcher and, unless told otherwise, the stand-in
    as FLXSCRS.SCR. Programs run with it as the current folder: that is where Wine's WinExec
    looks for a bare file name (besides the system folders), not in the launcher's own folder."""

    def __init__(self, test, saver=True):
        self.path = tempfile.mkdtemp(prefix="floxa_launcher16_")
        test.addCleanup(shutil.rmtree, self.path, True)
        shutil.copy(LAUNCHER, os.path.join(self.path, "flxscr31.exe"))
        shutil.copy(TWO_LAUNCHERS, os.path.join(self.path, "twolaunchers.exe"))
        if saver:
            shutil.copy(STANDIN, os.path.join(self.path, "FLXSCRS.SCR"))

    def run(self, *command, debug="-all", timeout=90):
        """Runs a program here under Wine with the given debug channels; returns their trace."""
        env = dict(os.environ, WINEDEBUG=debug)
        # Output goes to a file, not a pipe: Wine's helper processes may keep a pipe open.
        with tempfile.TemporaryFile() as out:
            program = subprocess.Popen([WINE_RUN, *command], cwd=self.path, stdout=out, stderr=subprocess.STDOUT,
                                       env=env)
            try:
                program.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                # Killed outright: Wine turns a gentler signal into a fault, and its crash dialog
                # would stay on the display. Wine then ends what the program started.
                program.kill()
                program.wait(timeout=30)
                raise
            out.seek(0)
            return out.read().decode("latin-1")

    def received(self):
        """The command line of each start of the stand-in, in order."""
        path = os.path.join(self.path, "received.txt")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return f.read().decode("latin-1").split("\n")[:-1]


class Trace:
    """What one traced run of the launcher shows of its WinExec call and its end."""

    def __init__(self, text):
        called = text.find(WINEXEC_CALLED)
        arguments = WINEXEC_ARGUMENTS.search(text, called) if called >= 0 else None
        self.winexec_text = arguments.group(1) if arguments else None
        self.winexec_show = int(arguments.group(2), 16) if arguments else None
        result = WINEXEC_RESULT.search(text)
        self.winexec_result = int(result.group(1), 16) & 0xFFFF if result else None
        show = INITTASK_SHOW.search(text)
        self.show_received = int(show.group(1), 16) if show else None
        # (exit code, previous instance) of each 16-bit task that ended
        self.exits = [(int(code, 16), int(previous, 16)) for code, previous in DOS_EXIT.findall(text)]


class HandsTheCommandLineOn(unittest.TestCase):
    def test_the_saver_is_started_with_the_prefix_and_the_command_line(self):
        # The empty command line still gives the prefix with its blank.
        for arguments in (["/s"], ["/c"], []):
            with self.subTest(arguments=arguments):
                folder = Folder(self)
                trace = Trace(folder.run("flxscr31.exe", *arguments, debug=TRACE))
                expected = PREFIX + " ".join(arguments)
                self.assertEqual(trace.winexec_text, expected)
                self.assertEqual(folder.received(), [expected])

    def test_a_127_character_command_line_reaches_winexec_whole(self):
        line = ("/s:" + "0123456789" * 13)[:127]
        folder = Folder(self)
        trace = Trace(folder.run("flxscr31.exe", line, debug=TRACE))
        self.assertEqual(trace.winexec_text, PREFIX + line)
        # Wine hands a 32-bit program that a 16-bit one starts only the first 127 characters of
        # the whole text; whatever arrives must be the start of it.
        text, = folder.received()
        self.assertTrue((PREFIX + line).startswith(text), text)
        self.assertGreaterEqual(len(text), 127)

    def test_the_show_command_received_is_the_one_given_to_winexec(self):
        folder = Folder(self)
        trace = Trace(folder.run("start", "/wait", "/min", "flxscr31.exe", "/s", debug=TRACE))
        self.assertNotEqual(trace.show_received, SW_SHOWNORMAL, "the case must differ from the default")
        self.assertEqual(trace.winexec_show, trace.show_received)
        self.assertEqual(len(folder.received()), 1)


class EndsWithWinExecsResult(unittest.TestCase):
    def test_the_exit_code_is_winexecs_result_as_it_comes(self):
        # A 16-bit program's exit code is a byte: the low byte of WinExec's result. Without the
        # saver Wine's WinExec gives 1 rather than 2 (file not found), which is an error all the same.
        for saver in (True, False):
            with self.subTest(saver=saver):
                folder = Folder(self, saver=saver)
                trace = Trace(folder.run("flxscr31.exe", "/s", debug=TRACE))
                self.assertIsNotNone(trace.winexec_result)
                if saver:
                    self.assertGreaterEqual(trace.winexec_result, 32)
                else:
                    self.assertLess(trace.winexec_result, 32, "an error code")
                self.assertEqual([code for code, _ in trace.exits], [trace.winexec_result & 0xFF])
                self.assertEqual(len(folder.received()), 1 if saver else 0)

    # Runs only when asked for (FLOXA_TWO_LAUNCHERS=1): in about one run in three, Wine's 16-bit
    # system itself faults or locks up when two of its tasks start and end at the same moment,
    # whatever the launcher does, and a fault leaves Wine's crash dialog on the shared display.
    @unittest.skipUnless(os.environ.get("FLOXA_TWO_LAUNCHERS") == "1", "Wine's 16-bit multitasking is unreliable")
    def test_a_second_copy_returns_0_and_starts_nothing(self):
        # twolaunchers.exe starts "flxscr31.exe /first", then "flxscr31.exe /second" while the
        # first copy is still inside WinExec, in one 16-bit system.
        folder = Folder(self)
        try:
            trace = Trace(folder.run("twolaunchers.exe", debug="+int21", timeout=20))
        except subprocess.TimeoutExpired:
            self.fail("Wine's 16-bit system locked up or faulted; run the test again")
        self.assertEqual(folder.received(), [PREFIX + "/first"])
        second_copies = [code for code, previous in trace.exits if previous != 0]
        self.assertEqual(second_copies, [0], trace.exits)


if __name__ == "__main__":
    WINE_RUN, LAUNCHER, STANDIN, TWO_LAUNCHERS = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
