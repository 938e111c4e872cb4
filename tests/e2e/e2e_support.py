"""Helpers for the end-to-end tests: Windows programs under Wine, and what they play recorded
from a PulseAudio null sink of the test's own."""

import atexit
import collections
import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import time
import wave

import numpy as np

RATE = 44100


def temporary_folder(prefix):
    """A folder of the test program's own among the system's temporary files, removed with all it
    holds when the program ends, however its tests went."""
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, True)
    return path


class Tools:
    """The built programs, run through the project's Wine runner."""

    def __init__(self, wine_run, bin_dir):
        self.wine_run = wine_run
        self.bin_dir = bin_dir

    def path(self, name):
        return os.path.join(self.bin_dir, name)

    def run(self, exe, *args, env=None, timeout=60):
        # Output goes to files, not pipes: Wine's own helper processes inherit the program's
        # handles and may outlive it, and a pipe would stay open until they are gone.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            proc = subprocess.run([self.wine_run, self.path(exe), *args], stdout=out, stderr=err, env=env,
                                  timeout=timeout)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(proc.args, proc.returncode, out.read(), err.read())

    def check(self, exe, *args, env=None, timeout=60):
        """Runs the program as run() does, and fails the caller, naming the command, unless the
        program succeeded."""
        done = self.run(exe, *args, env=env, timeout=timeout)
        assert done.returncode == 0, ((exe, *args), done.stderr)
        return done

    def fixture(self, kind, folder, name=None, env=None):
        """The path of the fixture of this kind that makefixture.exe makes in `folder`, as `name`
        (KIND.flx unless given)."""
        path = os.path.join(folder, name or f"{kind}.flx")
        self.check("makefixture.exe", kind, path, env=env)
        return path

    def frames(self, flx):
        """The file's width, height and frames as RGB images, from the frame store that flxtool
        writes beside it."""
        store = os.path.splitext(flx)[0] + ".store.raw"
        self.check("flxtool.exe", "frames", flx, "--raw", store)
        return read_animation(flx, store)

    def clips(self, flx):
        """Each clip of the file as the programs decode it (flxtool's decoder, at the rate the
        device takes), at the recording's rate: {"start": samples, ...}."""
        out = temporary_folder("floxa_clips_")
        decoded = self.check("flxtool.exe", "sound", flx, "--raw", "--out", out)
        clips = {}
        for line in decoded.stdout.splitlines():  # "start: clipRate 7800 deviceRate 7800 bytes 4680"
            name, _, rest = line.partition(": ")
            words = rest.split()
            if "deviceRate" in words:
                with open(os.path.join(out, f"{name}.raw"), "rb") as f:
                    clips[name] = resample(f.read(), int(words[words.index("deviceRate") + 1]))
        return clips

    def prefix(self, script, *args):
        """The Wine prefix that tools/scripts/`script` (dpiprefix.sh, dualprefix.sh) makes once and
        names."""
        made = subprocess.run(["bash", os.path.join(os.path.dirname(self.wine_run), script), *map(str, args)],
                              capture_output=True, text=True, timeout=300)
        assert made.returncode == 0, made.stderr
        return made.stdout.strip()


def main(module, *names):
    """Runs the tests of `module` (a test file's globals()) from its command line: the Wine runner,
    the folder of the built programs, then one argument for each of `names`, which become the
    module's globals of those names. The module's TOOLS serves the programs of that folder."""
    import sys
    import unittest
    wine_run, bin_dir, *rest = sys.argv[1:]
    if len(rest) != len(names):
        sys.exit(f"usage: {sys.argv[0]} WINE_RUN BIN_DIR " + " ".join(names))
    module["TOOLS"] = Tools(wine_run, bin_dir)
    module.update(zip(names, rest))
    unittest.main(module=module["__name__"], argv=sys.argv[:1], verbosity=2)


@contextlib.contextmanager
def null_sink(name):
    """A sink of the test's own, so that nothing else playing on the machine reaches the recording.
    Each test keeps to one name: Wine remembers every device it has seen, and each remembered one
    slows the start of every later program."""
    module = subprocess.run(["pactl", "load-module", "module-null-sink", f"sink_name={name}", f"rate={RATE}",
                             "channels=1"], check=True, capture_output=True, text=True).stdout.strip()
    try:
        yield name
    finally:
        subprocess.run(["pactl", "unload-module", module], capture_output=True)


# The sound server's own niceness, which PulseAudio takes where it may.
SOUND_NICENESS = -11


def _prefix_processes(prefix):
    """Wine's processes for the prefix `prefix`: its wineserver, Wine's helpers and its programs,
    each started with the prefix in its environment (the project's Wine runner exports it). The
    test's own processes have it there too, and a busy machine's spinners; Wine's are told by
    their executable, Wine's loader or its server."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if not os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("wine"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if wanted in f.read().split(b"\0"):
                    yield int(pid)
        except OSError:  # gone, or not ours to read
            pass


def _raise_threads(pid, niceness):
    """Every thread of `pid` at `niceness` at least; what each had, to be given back."""
    before = {}
    try:
        for tid in map(int, os.listdir(f"/proc/{pid}/task")):
            now = os.getpriority(os.PRIO_PROCESS, tid)  # on Linux, a thread's own
            if now > niceness:
                os.setpriority(os.PRIO_PROCESS, tid, niceness)
                before[tid] = now
    except OSError:  # gone meanwhile
        pass
    return before


@contextlib.contextmanager
def sound_precedence():
    """Windows runs its wave mapper's thread above busy programs of normal priority; Wine passes
    Linux none of its threads' priorities. So the compilers of parallel builds beside a test starve
    the sound thread of the program it records, and the recorder: the first tenth of a start clip
    stuttered in one recording in three beside four builds of this project. Where the test may
    raise priorities (as root), what it starts inside the block runs at the sound server's own
    niceness, the precedence Windows gives its sound; elsewhere nothing changes.

    Under Wine that thread's every wait and wake-up is a request to the prefix's wineserver, which
    an earlier program started at normal priority and which outlives it. Left there, the server
    loses its turn to the raised programs themselves on a test's two cores, and to builds on the
    others, and the sound stutters as with a starved sound thread: beside parallel builds, 5 of
    793 loop passes had a hole with the server at normal priority, 2 of 795 with it raised. So
    Wine's processes already running for the test's prefix are raised for the block as well,
    and given back their own niceness after it."""
    before = os.getpriority(os.PRIO_PROCESS, 0)
    try:
        os.setpriority(os.PRIO_PROCESS, 0, min(before, SOUND_NICENESS))
    except PermissionError:
        yield
        return
    prefix = os.environ.get("WINEPREFIX")
    raised = [_raise_threads(pid, SOUND_NICENESS) for pid in _prefix_processes(prefix)] if prefix else []
    try:
        yield
    finally:
        for threads in raised:
            for tid, niceness in threads.items():
                try:
                    os.setpriority(os.PRIO_PROCESS, tid, niceness)
                except OSError:  # ended meanwhile
                    pass
        os.setpriority(os.PRIO_PROCESS, 0, before)


@contextlib.contextmanager
def recording(sink):
    """Records the sink's monitor as 16-bit mono; yields a callable that returns the samples once
    the recording has been stopped.

    A silent stream plays into the sink throughout, so that the sink runs and its monitor delivers
    in real time even while the program plays nothing; and the recording counts as started only
    once data arrive, which can take a second or more after the recorder connects. The recorder,
    and every program started inside the block, runs with the sound's precedence (see
    sound_precedence)."""
    with sound_precedence():
        yield from _recording(sink)


def _recording(sink):
    stream_format = ["--format=s16le", f"--rate={RATE}", "--channels=1", "--raw", "--latency-msec=20"]
    zeros = open("/dev/zero", "rb")
    keeper = subprocess.Popen(["pacat", "--playback", "-d", sink, *stream_format], stdin=zeros)
    out = tempfile.NamedTemporaryFile(prefix="floxa_rec_", suffix=".raw", delete=False)
    recorder = subprocess.Popen(["parec", "-d", f"{sink}.monitor", *stream_format], stdout=out)
    samples = {}
    try:
        deadline = time.monotonic() + 15
        while os.path.getsize(out.name) == 0 and time.monotonic() < deadline:
            time.sleep(0.02)
        if os.path.getsize(out.name) == 0:
            raise RuntimeError(f"no sound arrives from {sink}.monitor")
        flowing = time.monotonic()
        yield lambda: samples["data"]
    finally:
        # The silent stream keeps the monitor delivering in real time, but behind what was played
        # by a latency that the sound server chooses: wait until the recording reaches half a
        # second past now.
        wanted = (time.monotonic() - flowing + 0.5) * RATE * 2
        deadline = time.monotonic() + 10
        while os.path.getsize(out.name) < wanted and time.monotonic() < deadline:
            time.sleep(0.05)
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=10)
        keeper.terminate()
        keeper.wait(timeout=10)
        zeros.close()
        out.close()
        samples["data"] = np.fromfile(out.name, dtype="<i2").astype(np.float64) / 32768.0
        os.unlink(out.name)


def keep_recording(samples, path):
    """The recording as a WAV file at `path`, to be listened to and read apart after a failure."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.clip(np.round(samples * 32768), -32768, 32767).astype("<i2").tobytes())
    return path


def resample(pcm_u8, rate):
    """8-bit unsigned samples at `rate` as floats at the recording's rate, centred on 0."""
    pcm = (np.frombuffer(pcm_u8, dtype=np.uint8).astype(np.float64) - 128.0) / 128.0
    times = np.arange(int(len(pcm) * RATE / rate)) * (rate / RATE)
    return np.interp(times, np.arange(len(pcm)), pcm)


def correlation(signal_, template):
    """Normalised cross-correlation of `template` at every start position in `signal_` (-1 to 1)."""
    m = len(template)
    t = template - template.mean()
    t = t / (np.linalg.norm(t) or 1.0)
    size = 1 << int(np.ceil(np.log2(len(signal_) + m)))
    corr = np.fft.irfft(np.fft.rfft(signal_, size) * np.conj(np.fft.rfft(t, size)), size)[: len(signal_) - m + 1]
    energy = np.concatenate([[0.0], np.cumsum(signal_ ** 2)])
    local = np.sqrt(np.maximum(energy[m:] - energy[:-m], 1e-12))
    return corr / local


def occurrences(signal_, template, threshold=0.8):
    """Start positions (in samples) where the template plays, best match first suppressed around."""
    if len(signal_) < len(template):
        return []
    ncc = correlation(signal_, template)
    found = []
    for i in np.argsort(ncc)[::-1]:
        if ncc[i] < threshold:
            break
        if all(abs(i - j) > len(template) // 2 for j in found):
            found.append(int(i))
    return sorted(found)


CHUNK = RATE // 10  # a tenth of a second


Pass = collections.namedtuple("Pass", "first heard end")


def passes(recording, clip, threshold=0.9):
    """Each playing of `clip` in the recording, as a Pass: where it began, the chunks heard, and
    where the last of them ended. The clip is cut into
    tenth-of-a-second chunks, every chunk is found on its own, and the chunks that follow one
    another in order make one pass. Found chunk by chunk, a pass survives the short stutters that
    Wine's sound output can have, and a pass that was cut off shows as one that ends early."""
    chunks = [clip[i:i + CHUNK] for i in range(0, len(clip) - CHUNK + 1, CHUNK)]
    hits = sorted((pos, j) for j, chunk in enumerate(chunks) for pos in occurrences(recording, chunk, threshold))
    found = []  # [first, heard, position of the last chunk heard]
    for pos, j in hits:
        if found:
            first, heard, at = found[-1]
            # The next chunk of the same pass: later in the clip, and about where it belongs.
            if j > heard[-1] and abs(pos - (at + (j - heard[-1]) * CHUNK)) < CHUNK:
                heard.append(j)
                found[-1][2] = pos
                continue
        found.append([pos - j * CHUNK, [j], pos])
    return [Pass(first, heard, at + CHUNK) for first, heard, at in found], len(chunks)


def complete(heard, count, from_the_start=True):
    """A pass heard through, but for what Wine's sound output is known to lose. The device reports
    a buffer done once it has taken it, some hundredths of a second before the last of it is
    heard, when the clip's voice is closed; so a pass may lack its last chunk, or one in between.
    Each clip opens a stream of its own, whose first tenths of a second can stutter while the
    sound server takes the new stream on, the longer the busier the machine: the first pass on a
    new voice is checked with `from_the_start=False`, which lets it off its first half."""
    first_allowed = 1 if from_the_start else count // 2
    return heard[0] <= first_allowed and heard[-1] >= count - 2 and len(heard) >= count - 1 - first_allowed


def rms(samples):
    return float(np.sqrt(np.mean(samples ** 2))) if len(samples) else 0.0


class Screen:
    """The X display the programs show on: their windows found by title, their pixels read back."""

    def __init__(self):
        from Xlib import X, display  # imported here: the sound tests need no display
        self._X = X
        self.display = display.Display()
        self.root = self.display.screen().root

    def _candidates(self):
        """The windows a title is looked for among: the root's children."""
        return self.root.query_tree().children

    def _find(self, title):
        """The mapped top-level window with this title, or None."""
        for w in self._candidates():
            try:
                name = w.get_wm_name()
                if isinstance(name, bytes):
                    name = name.decode("latin-1")
                if name == title and w.get_attributes().map_state == self._X.IsViewable:
                    return w
            except Exception:  # a window that went away while we looked
                continue
        return None

    def window(self, title):
        """(x, y, width, height) of the mapped top-level window with this title, or None."""
        w = self._find(title)
        if w is None:
            return None
        try:
            g = w.get_geometry()
            origin = self.root.translate_coords(w, 0, 0)
            return origin.x, origin.y, g.width, g.height
        except Exception:  # one that went away while we looked
            return None

    def wait_for_window(self, title, seconds):
        """The window's geometry as soon as it is up, or None when it did not come within `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            geometry = self.window(title)
            if geometry is not None or time.monotonic() >= deadline:
                return geometry
            time.sleep(0.02)

    def pixels(self, x, y, width, height):
        """RGB pixels of the screen area as a (height, width, 3) array."""
        image = self.root.get_image(x, y, width, height, self._X.ZPixmap, 0xFFFFFFFF)
        data = np.frombuffer(image.data, dtype=np.uint8).reshape(height, width, 4)
        return data[:, :, 2::-1].copy()  # stored as blue, green, red, unused

    def size(self):
        """(width, height) of the whole screen."""
        g = self.root.get_geometry()
        return g.width, g.height

    def close(self, title):
        """Sends the window with this title what a window manager's close button sends, which Wine
        makes the system close command; False when there is no such window."""
        from Xlib import protocol
        w = self._find(title)
        if w is None:
            return False
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                                  data=(32, [delete, self._X.CurrentTime, 0, 0, 0])))
        self.display.flush()
        return True

    def drop_files(self, title, uris, line_end="\r\n", seconds=10):
        """Drops the files of `uris` on the middle of the window with this title as a Linux file
        manager does, through the X drag-and-drop protocol (XDND 5), with the list's lines ended by
        `line_end`. True once the window said it has taken the drop."""
        from Xlib import protocol
        X, atom = self._X, self.display.intern_atom
        target = self._find(title)
        if target is None:
            return False
        g = target.get_geometry()
        at = self.root.translate_coords(target, 0, 0)
        x, y = at.x + g.width // 2, at.y + g.height // 2
        source = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
        uri_list = line_end.join(uris).encode() + line_end.encode()

        def send(kind, *data):
            target.send_event(protocol.event.ClientMessage(window=target, client_type=atom(kind),
                                                           data=(32, [source.id, *data])))
            self.display.flush()

        send("XdndEnter", 5 << 24, atom("text/uri-list"), 0, 0)
        send("XdndPosition", 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy"))
        dropped = finished = False
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not finished:
            while self.display.pending_events():
                e = self.display.next_event()
                if e.type == X.ClientMessage and e.client_type == atom("XdndStatus") and not dropped:
                    send("XdndDrop", 0, X.CurrentTime, 0, 0)
                    dropped = True
                elif e.type == X.SelectionRequest:
                    e.requestor.change_property(e.property, e.target, 8, uri_list)
                    e.requestor.send_event(protocol.event.SelectionNotify(
                        time=e.time, requestor=e.requestor, selection=e.selection, target=e.target,
                        property=e.property))
                    self.display.flush()
                elif e.type == X.ClientMessage and e.client_type == atom("XdndFinished"):
                    finished = True
            time.sleep(0.01)
        source.destroy()
        self.display.flush()
        return finished

    def wait_until_gone(self, title, seconds):
        """True once no window with this title is up, False when one still is after `seconds`."""
        deadline = time.monotonic() + seconds
        while self.window(title) is not None:
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.1)
        return True


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def drag(screen, title, geometry, dx, dy, rest):
    """Drags the window titled `title`, standing at `geometry`, by dx, dy with the left button, in
    ten steps from 5, 5 inside it, and leaves the pointer at `rest`; the window's geometry once it
    stands where the drag took it, or as it is after 5 s."""
    x, y = geometry[0] + 5, geometry[1] + 5
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdotool("mousedown", "1")
    for step in range(1, 11):
        xdotool("mousemove", str(x + dx * step // 10), str(y + dy * step // 10))
        time.sleep(0.03)
    time.sleep(0.2)
    xdotool("mouseup", "1")
    deadline = time.monotonic() + 5
    moved = screen.window(title)
    while time.monotonic() < deadline and moved and moved[:2] != (geometry[0] + dx, geometry[1] + dy):
        time.sleep(0.05)
        moved = screen.window(title)
    xdotool("mousemove", *map(str, rest))
    return moved


def read_animation(path, store_path):
    """The frames of an animation file as RGB images, from the file's header and palette and the
    frame store that flxtool wrote for it."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack(">HH", data[10:14])
    palette_offset = struct.unpack(">I", data[18:22])[0]
    colours = np.zeros((256, 3), dtype=np.uint8)  # colours past 15 show black
    for i in range(16):
        word = struct.unpack(">H", data[palette_offset + 2 * i: palette_offset + 2 * i + 2])[0]
        colours[i] = [((word >> 6) & 31) * 8 + 3, ((word >> 11) & 31) * 8 + 3, ((word >> 1) & 31) * 8 + 3]
    stride = (width + 3) // 4 * 4
    store = np.fromfile(store_path, dtype=np.uint8)
    frames = store.reshape(-1, height, stride)[:, ::-1, :width]  # rows run bottom-up in the store
    return width, height, [colours[f] for f in frames]


class PrivateSoundServer:
    """A PulseAudio server with a null sink, in a runtime folder of its own, for the tests that stop
    it (SIGSTOP) to see the programs meet a server that no longer answers: stopping it holds up no
    other program. `env` is the environment that points a program at it."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="floxa_stuck_")
        os.chmod(self.dir, 0o700)
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        env.pop("PULSE_SERVER", None)
        self.server = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
             f"--load=module-native-protocol-unix socket={self.socket}",
             f"--load=module-null-sink sink_name=floxa_stuck rate={RATE}"],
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
