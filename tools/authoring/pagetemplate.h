// The pages that flxtool writes, as templates: one animation's page (`export --html`) and the
// viewer that opens any file. Both hold the WebAssembly module of the programs' own core, which
// reads and checks the file, decodes its frames and clips, runs the sound program and keeps the
// clock; the script here only paints what the module says is on show and plays what the sound
// program hands to its device. Nothing is fetched: the module and the file are in the page,
// deflated and in base64, and its policy allows only its own script and style, by their hashes.
//
// Marks: @POLICY@ the policy, @TITLE@ the title, @STYLE@ and @SCRIPT@ the texts below, @SCALE@
// the canvas's factor (empty: the largest that fits the window), @CORE@ the module, @NAME@ and
// @ANIMATION@ the file's name and bytes (empty in the viewer), @OPEN@ the viewer's controls.
#pragma once

namespace floxa::tool {

inline constexpr char kPageStyle[] = R"style(
html, body { margin: 0; min-height: 100vh; background: #000; color: #ddd; font: 15px sans-serif; }
main { display: flex; flex-direction: column; align-items: center; gap: 14px; padding: 16px; }
canvas { image-rendering: crisp-edges; image-rendering: pixelated; }
button, label { font: inherit; min-width: 6em; padding: 6px 14px; }
#reason { color: #f88; margin: 0; white-space: pre-wrap; }
body.dropping { outline: 3px dashed #888; outline-offset: -6px; }
)style";

// Ticks are stepped a little ahead of the audio clock, each at its own moment, so that the voice a
// tick starts is scheduled for that moment exactly; a picture is painted when its time has come.
// A session with sound starts LEAD after Play on that clock: a busy machine's browser takes a new
// voice into its output some time after it was started, and one whose moment has passed by then
// plays late, under the loop that follows it on time (the start clip 8 to 31 ms late with a lead of
// 50 ms, beside four builds at a load of 32). Without sound the pictures start at once.
inline constexpr char kPageScript[] = R"script(
"use strict";
const AHEAD = 0.2, LEAD = 0.15, NONE = 0;
const canvas = document.getElementById("picture");
const context = canvas.getContext("2d");
const playButton = document.getElementById("play");
const stopButton = document.getElementById("stop");
const reasonText = document.getElementById("reason");
const openInput = document.getElementById("open");
let audio = null, shown = null, session = null;

function bytesOf(base64) { return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)); }

// The browser's own inflating of what the writer deflated: the bytes as they were.
async function inflate(element) {
  const stream = new Blob([bytesOf(element.textContent.trim())]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
const coreBytes = inflate(document.getElementById("core"));

function say(line) {
  reasonText.textContent = line;
  reasonText.hidden = line === "";
}

// One file's session: a module of its own, its frames as pictures and one window's life at a time.
async function load(bytes, name) {
  if (session) stop();
  session = null;
  playButton.disabled = stopButton.disabled = true;
  say("");
  const s = {name: name, voices: [], waiting: null, moment: 0, playing: false, ending: null};
  const text = (at) => {
    const memory = new Uint8Array(s.core.memory.buffer);
    let end = at;
    while (memory[end] !== 0) ++end;
    return new TextDecoder().decode(memory.subarray(at, end));
  };
  const imports = {
    floxa: {voice: (clip, at, length, rate, loop) => voice(s, clip, at, length, rate, loop),
            silence: () => silence(s)},
    env: {emscripten_notify_memory_growth: () => {}},
    wasi_snapshot_preview1: {proc_exit: (code) => { throw new Error("the module stopped (" + code + ")"); }},
  };
  try {
    s.core = (await WebAssembly.instantiate(await coreBytes, imports)).instance.exports;
    if (s.core._initialize) s.core._initialize();
    const at = s.core.flx_file(bytes.length);
    if (!at) return say(name + ": does not fit in the page's memory");
    new Uint8Array(s.core.memory.buffer, at, bytes.length).set(bytes);
    if (!s.core.flx_open()) return say(name + ": " + text(s.core.flx_reason()));
    s.width = s.core.flx_width();
    s.height = s.core.flx_height();
    s.period = s.core.flx_period();
    s.pictures = [];
    for (let n = 0; n < s.core.flx_frames(); ++n) {
      const pixels = s.core.flx_picture(n);
      if (!pixels) return say(name + ": does not fit in the page's memory");
      const picture = document.createElement("canvas");
      picture.width = s.width;
      picture.height = s.height;
      const rgba = new Uint8ClampedArray(s.core.memory.buffer, pixels, s.width * s.height * 4);
      if (s.width && s.height) picture.getContext("2d").putImageData(new ImageData(rgba.slice(), s.width, s.height), 0, 0);
      s.pictures.push(picture);
    }
  } catch (error) {
    return say(name + ": " + error.message);
  }
  const fixed = Number(canvas.dataset.scale);
  const room = Math.min((innerWidth - 32) / Math.max(1, s.width), (innerHeight - 120) / Math.max(1, s.height));
  const scale = fixed > 0 ? fixed : Math.max(1, Math.min(64, Math.floor(room)));
  canvas.width = s.width * scale;
  canvas.height = s.height * scale;
  session = s;
  shown = null;
  paint(s, 0);
  playButton.disabled = false;
}

// Stored frame n, each pixel a block of the scale, never blended with its neighbours.
function paint(s, n) {
  if (session !== s || n === shown) return;
  shown = n;
  if (canvas.width === 0 || canvas.height === 0) return;  // a file whose frames have no pixels
  context.imageSmoothingEnabled = false;
  context.drawImage(s.pictures[n], 0, 0, canvas.width, canvas.height);
}

function clock(s) { return s.audio ? audio.currentTime : performance.now() / 1000; }

// The device's voice, at the moment the session stands at: its samples are the module's, 8-bit
// unsigned as the programs hand them to their device. A voice made while the session starts waits
// for the session's clock (play() starts it).
function voice(s, clip, at, length, rate, loop) {
  const pcm = new Uint8Array(s.core.memory.buffer, at, length);
  const buffer = audio.createBuffer(1, length, rate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < length; ++i) samples[i] = (pcm[i] - 128) / 128;
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.loop = loop !== 0;
  source.connect(audio.destination);
  s.voices.push(source);
  if (clip === 2) s.ending = source;
  if (s.waiting) s.waiting.push(source);
  else begin(s, source);
}

// A clip played once starts whole, at once when its moment has passed; the loop, whose moment
// passes only when the page was held back, starts as far into its round as it would be by then.
function begin(s, source) {
  const late = source.loop ? Math.max(0, audio.currentTime - s.moment) : 0;
  source.start(s.moment + late, late % source.buffer.duration);
}

function silence(s) {
  for (const source of s.voices) source.stop(s.moment);
  s.voices = [];
}

function step(s) {
  if (session !== s || !s.playing) return;
  const now = clock(s);
  while (s.start + (s.ticked + 1) * s.period / 1000 <= now + AHEAD) {
    s.ticked += 1;
    s.moment = s.start + s.ticked * s.period / 1000;
    s.core.flx_tick();
  }
  paint(s, s.core.flx_frame_after(Math.floor((now - s.start) * 1000 / s.period)));
  requestAnimationFrame(() => step(s));
}

async function play() {
  const s = session;
  playButton.disabled = true;
  s.audio = false;
  if (s.core.flx_sounds()) {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!audio && AudioContextType) audio = new AudioContextType();
    if (audio && audio.state !== "running") {
      // A context the browser holds back would stop the clock: the pictures then play without it.
      // A browser's first context may take a second or more to start its output.
      await Promise.race([audio.resume().catch(() => {}), new Promise((done) => setTimeout(done, 5000))]);
    }
    s.audio = audio !== null && audio.state === "running";
  }
  if (session !== s) return;
  s.ticked = 0;
  s.ending = null;
  s.waiting = [];
  s.core.flx_start(s.audio ? 1 : 0);
  const waiting = s.waiting;
  s.waiting = null;
  // Making the start clip's voice can hold a busy machine's page back past its lead, and an audio
  // clock may stand still through the task that reads it: so the clock is read in a task of its
  // own once the voice is made, and the clip still starts whole, with the loop right after it.
  if (waiting.length !== 0) await new Promise((done) => setTimeout(done, 0));
  if (session !== s) return;
  s.start = clock(s) + (s.audio ? LEAD : 0);
  s.moment = s.start;
  for (const source of waiting) begin(s, source);
  s.playing = true;
  stopButton.disabled = false;
  requestAnimationFrame(() => step(s));
}

function finish(s) {
  if (session !== s) return;
  shown = null;
  paint(s, 0);
  playButton.disabled = false;
}

// As the window closes: the pictures stop, what sounds is cut off, the end clip plays to its end.
function stop() {
  const s = session;
  if (!s || !s.playing) return;
  s.playing = false;
  stopButton.disabled = true;
  s.moment = clock(s);
  s.core.flx_stop();
  if (s.ending) s.ending.onended = () => finish(s);
  else finish(s);
}

async function openFile(file) {
  if (file) await load(new Uint8Array(await file.arrayBuffer()), file.name);
}

playButton.addEventListener("click", play);
stopButton.addEventListener("click", stop);
if (openInput) {
  openInput.addEventListener("change", () => openFile(openInput.files[0]));
  document.addEventListener("dragover", (event) => { event.preventDefault(); document.body.classList.add("dropping"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dropping");
    openFile(event.dataTransfer.files[0]);
  });
}
const animation = document.getElementById("animation");
if (animation.textContent.trim() !== "") inflate(animation).then((bytes) => load(bytes, animation.dataset.name));
)script";

inline constexpr char kPageTemplate[] = R"page(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="@POLICY@">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>@STYLE@</style>
</head>
<body>
<main>
<canvas id="picture" width="0" height="0" data-scale="@SCALE@"></canvas>
<p id="reason" hidden></p>
<div>@OPEN@<button id="play" type="button" disabled>&#9654; Play</button> <button id="stop" type="button" disabled>&#9632; Stop</button></div>
</main>
<script type="application/octet-stream" id="core">@CORE@</script>
<script type="application/octet-stream" id="animation" data-name="@NAME@">@ANIMATION@</script>
<script>@SCRIPT@</script>
</body>
</html>
)page";

// The viewer's controls: a file to open, as a drop on the page also opens one.
inline constexpr char kViewerControls[] =
    R"open(<label>Open <input id="open" type="file" accept=".flx"></label> )open";

}  // namespace floxa::tool
