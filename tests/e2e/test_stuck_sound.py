"""The player closing while its end clip plays and the sound server stops answering: it lets the
clip go once the clip and its grace are over, and the process ends. The server is one of the
test's own, so that stopping it holds up no other program."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import e2e_support as e2e

TOOLS = None
END_CLIP_SECONDS = 3.0
GRACE_SECONDS = 2.0


class PrivateSoundServer:
    """A PulseAudio server with a null sink, in a runtime folder of its own."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="floxa_stuck_")
        os.chmod(self.dir, 0o700)
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        env.pop("PULSE_SERVER", None)
        self.server = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
             f"--load=module-native-protocol-unix socket={self.socket}",
             "--load=module-null-sink sink_name=floxa_stuck rate=44100"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, PULSE_SERVER=f"unix:{self.socket}", PULSE_SINK="floxa_stuck")
        deadline = time.monotonic() + 15
        while subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode != 0:
            if time.monotonic() > deadline or self.server.poll() is not None:
                raise RuntimeError("the test's own sound server did not start")
            time.sleep(0.1)
        return self

    def stop_answering(self):
        self.server.send_signal(signal.SIGSTOP)

    def __exit__(self, *exc):
        self.server.send_signal(signal.SIGCONT)
        self.server.terminate()
        try:
            self.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class ServerStopsDuringTheEndClip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.flx = TOOLS.fixture("longend", e2e.temporary_folder("floxa_stuck_flx_"))
        screen = e2e.Screen()
        with PrivateSoundServer() as server:
            player = subprocess.Popen([TOOLS.wine_run, TOOLS.path("flxwin.exe"), cls.flx], env=server.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                assert screen.wait_for_window("FLOXA", 30), "the player's window did not come"
                time.sleep(1.5)  # the start clip, then the loop
                closing = subprocess.Popen([TOOLS.wine_run, TOOLS.path("sendcommand.exe"), "FloxaForWin32", "close"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1.0)  # into the end clip
                server.stop_answering()
                stopped = time.monotonic()
                try:
                    cls.exit_code = player.wait(timeout=END_CLIP_SECONDS + GRACE_SECONDS + 20)
                except subprocess.TimeoutExpired:
                    cls.exit_code = None
                cls.took = time.monotonic() - stopped
                closing.wait(timeout=30)
            finally:
                if player.poll() is None:
                    player.kill()
                    player.wait()

    def test_the_player_ends_after_the_clip_and_its_grace(self):
        print(f"\nthe player ended {self.took:.1f} s after the server stopped", file=sys.stderr)
        self.assertIsNotNone(self.exit_code, "the player was still running")
        self.assertEqual(self.exit_code, 0)
        # The clip had at most END_CLIP_SECONDS to go when the server stopped; Wine's start-up of
        # the wait and the process end add a few seconds on a busy machine.
        self.assertLess(self.took, END_CLIP_SECONDS + GRACE_SECONDS + 8, self.took)


if __name__ == "__main__":
    e2e.main(globals())
