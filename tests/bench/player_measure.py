"""Measures flxwin.exe under Wine on Xvfb: the time from process start to the first frame on the
screen, beside two bare programs in the same run, the three alternated (tests/bench/barepopup.cpp):
one that shows a 40 x 40 popup, and one that first opens the wave device the player opens and
queues a clip, as the player does before its first frame; with both ratios. Then the processor time
the player uses while it plays, at frame waits of 1 and 10 (17 and 170 ms). Prints the figures;
asserts nothing.

    python3 tests/bench/player_measure.py build/windows [ROUNDS]   (after tools/scripts/services.sh is sourced)

The wineserver should be kept running (`wineserver -p`), as it is for the tests, or every start
pays for starting it.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import e2e_support as e2e  # noqa: E402
import numpy as np  # noqa: E402

BARE_COLOUR = np.array([64, 128, 192], dtype=np.uint8)  # what barepopup paints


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


def time_to_picture(command, shown, screen):
    """Seconds from starting `command` until `shown(screen)` holds; the process is left running."""
    began = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = began + 30
    while not shown(screen) and time.monotonic() < deadline:
        time.sleep(0.002)
    return time.monotonic() - began, proc


def close(tools, window_class, proc):
    tools.run("sendcommand.exe", window_class, "close")
    proc.wait(timeout=30)
    time.sleep(0.3)  # let Wine's own processes settle before the next start


def starts(build, tools, wine_run, screen, work, rounds):
    flx = os.path.join(work, "start.flx")
    tools.run("makefixture.exe", "player", flx)
    tools.run("flxtool.exe", "frames", flx, "--raw", flx + ".store")
    width, height, frames = e2e.read_animation(flx, flx + ".store")

    def player_shown(s):
        g = s.window("FLOXA")
        return g and (g[2], g[3]) == (width, height) and np.array_equal(s.pixels(*g), frames[0])

    def bare_shown(s):
        g = s.window("barepopup")
        return g and (g[2], g[3]) == (40, 40) and bool((s.pixels(*g) == BARE_COLOUR).all())

    bench = os.path.join(build, "tests", "bench")
    programs = {
        "player": ([wine_run, tools.path("flxwin.exe"), flx], player_shown, "FloxaForWin32"),
        "bare": ([wine_run, os.path.join(bench, "barepopup.exe")], bare_shown, "FloxaBarePopup"),
        "bare+sound": ([wine_run, os.path.join(bench, "barepopupsound.exe")], bare_shown, "FloxaBarePopup"),
    }
    times = {name: [] for name in programs}
    # One start of each first, not counted: the first programs of a run load Wine's files from disk.
    for counted in [False] + [True] * rounds:
        for name, (command, shown, window_class) in programs.items():
            took, proc = time_to_picture(command, shown, screen)
            close(tools, window_class, proc)
            if counted:
                times[name].append(took)
    for name, runs in times.items():
        print(f"{name:10}: first picture after a median {statistics.median(runs) * 1000:.0f} ms, "
              f"fastest {min(runs) * 1000:.0f} ms (runs: {', '.join(f'{t * 1000:.0f}' for t in runs)})")
    # The fastest runs are the ones that other work on the machine disturbed least.
    for bare in ("bare", "bare+sound"):
        print(f"player / {bare}: {statistics.median(times['player']) / statistics.median(times[bare]):.2f} "
              f"by the medians, {min(times['player']) / min(times[bare]):.2f} by the fastest runs")


def processor_time(tools, wine_run, screen, work):
    for wait in (1, 10):
        flx = os.path.join(work, f"wait{wait}.flx")
        tools.run("makefixture.exe", "player", flx, str(wait))
        tools.run("flxtool.exe", "frames", flx, "--raw", flx + ".store")
        width, height, frames = e2e.read_animation(flx, flx + ".store")

        def shown(s):
            g = s.window("FLOXA")
            return g and (g[2], g[3]) == (width, height) and np.array_equal(s.pixels(*g), frames[0])

        took, player = time_to_picture([wine_run, tools.path("flxwin.exe"), flx], shown, screen)
        time.sleep(2)  # past the start clip, into the loop
        pids = pids_running(flx)
        before = sum(cpu_seconds(p) for p in pids)
        time.sleep(10)
        used = sum(cpu_seconds(p) for p in pids) - before
        close(tools, "FloxaForWin32", player)
        print(f"frameWait {wait:2}: processor time while playing {used / 10 * 100:.1f} % of one core")


def main(build, rounds):
    wine_run = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "scripts", "wine-run.sh")
    tools = e2e.Tools(wine_run, os.path.join(build, "e2e-bin"))
    screen = e2e.Screen()
    work = tempfile.mkdtemp(prefix="floxa_measure_")
    try:
        starts(build, tools, wine_run, screen, work, rounds)
        processor_time(tools, wine_run, screen, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10)
