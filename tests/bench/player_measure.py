"""Measures flxwin.exe under Wine on Xvfb: the time from process start to the first frame on the
screen, and the processor time it uses while it plays, at frame waits of 1 and 10 (17 and 170 ms).
Prints the figures; asserts nothing.

    python3 tests/bench/player_measure.py build/windows   (after tools/scripts/services.sh is sourced)
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import e2e_support as e2e  # noqa: E402
import numpy as np  # noqa: E402


def pids_running(marker):
    """Processes whose command line names `marker` (our own fixture's unique path)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    cmdline = f.read()
            except OSError:
                continue
            if marker.encode() in cmdline and b"flxwin" in cmdline:
                found.append(int(entry))
    return found


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(build):
    wine_run = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "scripts", "wine-run.sh")
    tools = e2e.Tools(wine_run, os.path.join(build, "e2e-bin"))
    screen = e2e.Screen()
    work = tempfile.mkdtemp(prefix="floxa_measure_")
    for wait in (1, 10):
        flx = os.path.join(work, f"wait{wait}.flx")
        tools.run("makefixture.exe", "player", flx, str(wait))
        tools.run("flxtool.exe", "frames", flx, "--raw", flx + ".store")
        width, height, frames = e2e.read_animation(flx, flx + ".store")
        starts = []
        for _ in range(3):
            began = time.monotonic()
            player = subprocess.Popen([wine_run, tools.path("flxwin.exe"), flx], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            while True:
                g = screen.window("FLOXA")
                if g and (g[2], g[3]) == (width, height) and np.array_equal(screen.pixels(*g), frames[0]):
                    break
                time.sleep(0.005)
            starts.append(time.monotonic() - began)
            time.sleep(2)  # past the start clip, into the loop
            pids = pids_running(flx)
            before = sum(cpu_seconds(p) for p in pids)
            time.sleep(10)
            used = sum(cpu_seconds(p) for p in pids) - before
            tools.run("sendcommand.exe", "FloxaForWin32", "close")
            player.wait(timeout=30)
            print(f"frameWait {wait:2}: first frame after {starts[-1] * 1000:.0f} ms; "
                  f"processor time while playing {used / 10 * 100:.1f} % of one core")


if __name__ == "__main__":
    main(sys.argv[1])
