"""Measures FLXSCRS.SCR /s under Wine on Xvfb: its processor time with 64 figures of the demo's
40 x 40 at a custom wait of 1 (17 ms), with the sound on (the default) and off, beside the bare
program that paints 64 such frames every 17 ms and does nothing else, in the same run, alternated
round by round. Prints every run, the median and the spread; asserts nothing.

    python3 tests/bench/saver_measure.py build/windows [ROUNDS]   (after tools/scripts/services.sh)
"""

import os
import statistics
import subprocess
import sys
import time

SECONDS = 20


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def own_processes(root, name):
    """The process `root` and those it started, directly or not, whose command line holds `name`:
    a saver that someone else runs on this machine at the same time is none of ours."""
    parents, cmdlines = {}, {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    cmdlines[int(entry)] = f.read()
            except (OSError, IndexError, ValueError):
                continue

    def descends(pid):
        seen = set()
        while pid not in (root, 0, 1) and pid not in seen:
            seen.add(pid)
            pid = parents.get(pid, 0)
        return pid == root

    return [pid for pid, cmdline in cmdlines.items() if name.encode() in cmdline and descends(pid)]


def measure(wine_run, program, args, name):
    """Processor seconds the program uses in SECONDS once it has settled."""
    proc = subprocess.Popen([wine_run, program, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)
    pids = own_processes(proc.pid, name)
    if not pids:
        raise RuntimeError(f"{name} is not running 3 s after its start")
    before = sum(cpu_seconds(p) for p in pids)
    time.sleep(SECONDS)
    used = sum(cpu_seconds(p) for p in pids) - before
    return proc, used


def write_settings(ini, demo, sound):
    with open(ini, "w", newline="\r\n") as f:
        f.write(f"[ScreenSaver]\nFILENAME=Z:{demo.replace('/', chr(92))}\nWAITUSE=CUSTOM\nWAIT=1\n"
                f"SOUND={sound}\nFLOXING=64\n")


def end_saver(saver):
    subprocess.run(["xdotool", "mousemove", "500", "500"], check=False)
    time.sleep(0.2)
    subprocess.run(["xdotool", "mousemove", "600", "450"], check=False)
    saver.wait(timeout=30)


def summary(runs):
    percents = [u / SECONDS * 100 for u in runs]
    return (", ".join(f"{p:.1f}" for p in percents) +
            f" % of one core; median {statistics.median(percents):.1f}, {min(percents):.1f} to {max(percents):.1f}")


def main(build, rounds):
    wine_run = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "scripts", "wine-run.sh")
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.cache/floxa-wine"))
    ini = os.path.join(prefix, "drive_c", "windows", "FLOXA.INI")
    saved = None
    if os.path.exists(ini):
        with open(ini, "rb") as f:
            saved = f.read()
    demo = os.path.abspath(os.path.join(build, "demo", "demo.flx"))
    try:
        # Rounds alternate between the three, so that a slow spell of the machine falls on all.
        results = {"saver, sound on": [], "saver, sound off": [], "bare": []}
        for _ in range(rounds):
            for sound in ("ON", "OFF"):
                write_settings(ini, demo, sound)
                saver, used = measure(wine_run, os.path.join(build, "saver", "FLXSCRS.SCR"), ["/s"], "FLXSCRS.SCR")
                results[f"saver, sound {sound.lower()}"].append(used)
                end_saver(saver)
            bare, used = measure(wine_run, os.path.join(build, "tests", "bench", "barepaint.exe"),
                                 [str((SECONDS + 5) * 1000)], "barepaint.exe")
            results["bare"].append(used)
            bare.wait(timeout=30)
        for name, runs in results.items():
            print(f"{name:16}: {summary(runs)}")
        bare = statistics.median(results["bare"])
        for name in ("saver, sound on", "saver, sound off"):
            print(f"{name} / bare (medians): {statistics.median(results[name]) / max(bare, 1e-9):.2f}")
    finally:
        if saved is None:
            os.unlink(ini)
        else:
            with open(ini, "wb") as f:
                f.write(saved)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5)
