"""Helpers for the Linux programs' tests: flxtool play and floxa-troupe on Xvfb, with the Windows
programs' recording and screen helpers (tests/e2e/e2e_support.py)."""

import os
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_support  # noqa: E402  (re-exported for the tests)


def make_fixture(makefixture, kind, path, *args):
    subprocess.run([makefixture, kind, path, *map(str, args)], check=True, timeout=60)
    return path


def frames_of(flxtool, flx, folder=None):
    """The file's width, height and frames as RGB images, from the frame store that flxtool writes
    (beside the file, or in `folder`)."""
    store = os.path.join(folder or os.path.dirname(flx), os.path.basename(flx) + ".store")
    subprocess.run([flxtool, "frames", flx, "--raw", store], check=True, capture_output=True, timeout=60)
    return e2e_support.read_animation(flx, store)


def clips_at_44100(flxtool, flx, out_dir):
    """The start, loop and end clips as the programs decode them for a device that takes 44100 Hz
    alone, which is how the SDL device is opened: bytes of 8-bit PCM."""
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run([flxtool, "sound", flx, "--out", out_dir, "--device-accepts", "44100", "--raw"], check=True,
                   capture_output=True, timeout=60)
    clips = {}
    for name in ("start", "loop", "end"):
        with open(os.path.join(out_dir, name + ".raw"), "rb") as f:
            clips[name] = f.read()
    return clips


def figures(pixels, width, height, dark=40):
    """The figures on a black screen as (x, y) corners, each a whole width x height rectangle of
    lit pixels; raises AssertionError for lit pixels that are not such a rectangle, and for two
    figures that touch (sharing an edge or a corner, or overlapping)."""
    lit = pixels.max(axis=2) > dark
    found = []
    while lit.any():
        y, x = np.unravel_index(np.argmax(lit), lit.shape)  # the topmost row's leftmost lit pixel
        block = lit[y:y + height, x:x + width]
        assert block.shape == (height, width) and block.all(), f"lit pixels at {x}, {y} are no whole figure"
        # A figure that touches another leaves lit pixels in the ring around this one.
        top, left = max(y - 1, 0), max(x - 1, 0)
        ring = lit[top:y + height + 1, left:x + width + 1].copy()
        ring[y - top:y - top + height, x - left:x - left + width] = False
        assert not ring.any(), f"the figure at {x}, {y} touches another"
        lit[y:y + height, x:x + width] = False
        found.append((int(x), int(y)))
    return found


def figures_seen(read, width, height, count, seconds=10):
    """The figures of the first screen read (`read()`, pixels) that shows at least `count` of them,
    else those of the last read after `seconds`. The hack paints a step figure by figure, so one
    read can land between two of them; a shortfall that lasts is the hack's."""
    deadline = time.monotonic() + seconds
    while True:
        found = figures(read(), width, height)
        if len(found) >= count or time.monotonic() >= deadline:
            return found
        time.sleep(0.05)


def hack_processes(marker):
    """Pids of the running processes whose command line holds `marker` (our fixture's path)."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read().decode(errors="replace")
            with open(f"/proc/{pid}/stat") as f:
                zombie = f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            continue
        if marker in cmdline and not zombie:
            found.append(int(pid))
    return found


def own_xvfb(size):
    """An Xvfb on a display number it picks itself, so that nothing the test shows covers anyone
    else's screen: (process, ":N").

    Without -noreset the server starts afresh whenever its last client leaves, and refuses whoever
    connects meanwhile: XScreenSaver's daemon, which opens its display once and exits 1 without a
    word when that fails, lost that race to the test's own xscreensaver-command polls now and then
    on a busy machine. It also keeps the monitors that a client declares after the client leaves."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    assert number.isdigit(), "Xvfb names its display"
    return xvfb, ":" + number


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def screen_of(name):
    """e2e_support's screen helper on another display than the tests' own."""
    saved = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = name
    try:
        return e2e_support.Screen()
    finally:
        os.environ["DISPLAY"] = saved or ""


def wait_until(check, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.05)
