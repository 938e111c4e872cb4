"""Helpers for the end-to-end tests: Windows programs under Wine, and what they play recorded
from a PulseAudio null sink of the test's own."""

import contextlib
import os
import signal
import subprocess
import tempfile
import time

import numpy as np

RATE = 44100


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


@contextlib.contextmanager
def null_sink():
    """A sink of the test's own, so that nothing else playing on the machine reaches the recording."""
    name = f"floxa_e2e_{os.getpid()}_{time.monotonic_ns()}"
    module = subprocess.run(["pactl", "load-module", "module-null-sink", f"sink_name={name}", f"rate={RATE}",
                             "channels=1"], check=True, capture_output=True, text=True).stdout.strip()
    try:
        yield name
    finally:
        subprocess.run(["pactl", "unload-module", module], capture_output=True)


@contextlib.contextmanager
def recording(sink):
    """Records the sink's monitor as 16-bit mono; yields a callable that returns the samples once
    the recording has been stopped.

    A silent stream plays into the sink throughout, so that the sink runs and its monitor delivers
    in real time even while the program plays nothing; and the recording counts as started only
    once data arrive, which can take a second or more after the recorder connects."""
    spec = ["--format=s16le", f"--rate={RATE}", "--channels=1", "--raw", "--latency-msec=20"]
    zeros = open("/dev/zero", "rb")
    keeper = subprocess.Popen(["pacat", "--playback", "-d", sink, *spec], stdin=zeros)
    out = tempfile.NamedTemporaryFile(prefix="floxa_rec_", suffix=".raw", delete=False)
    recorder = subprocess.Popen(["parec", "-d", f"{sink}.monitor", *spec], stdout=out)
    samples = {}
    try:
        deadline = time.monotonic() + 15
        while os.path.getsize(out.name) < RATE // 5 * 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        if os.path.getsize(out.name) == 0:
            raise RuntimeError(f"no sound arrives from {sink}.monitor")
        yield lambda: samples["data"]
    finally:
        time.sleep(1.0)  # what was played last reaches the monitor a little later
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=10)
        keeper.terminate()
        keeper.wait(timeout=10)
        zeros.close()
        out.close()
        samples["data"] = np.fromfile(out.name, dtype="<i2").astype(np.float64) / 32768.0
        os.unlink(out.name)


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


def rms(samples):
    return float(np.sqrt(np.mean(samples ** 2))) if len(samples) else 0.0
