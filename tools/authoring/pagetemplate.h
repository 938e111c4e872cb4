// The page that `flxtool export --html` writes, as a template: @TITLE@ becomes the animation's
// name (escaped) and @DATA@ what it plays, a JavaScript object of numbers and base64 text. The
// page fetches nothing: its policy allows images from data URLs alone, its script and style are
// its own, and the sound is made from samples that it holds.
//
// What it does is what the programs' window does: frame 0 of the store until the first tick, a
// step through the sequence each tick of `period` ms (the whole sequence once, then from its loop
// point), except the tick that hands the sound over from the start clip to the loop clip. Sound
// and pictures run on the audio context's clock, so they stay together however long it plays;
// the loop clip is one looped buffer source, so its rounds follow each other without a gap.
#pragma once

namespace floxa::tool {

inline constexpr char kPageTemplate[] = R"page(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
html, body { margin: 0; background: #000; color: #ddd; font: 15px sans-serif; }
main { display: flex; flex-direction: column; align-items: center; gap: 14px; padding: 16px; }
canvas { image-rendering: crisp-edges; image-rendering: pixelated; }
button { font: inherit; min-width: 6em; padding: 6px 14px; }
</style>
</head>
<body>
<main>
<canvas id="picture"></canvas>
<div><button id="play" type="button" disabled>&#9654; Play</button> <button id="stop" type="button" disabled>&#9632; Stop</button></div>
</main>
<script>
"use strict";
const flx = @DATA@;
const canvas = document.getElementById("picture");
const playButton = document.getElementById("play");
const stopButton = document.getElementById("stop");
canvas.width = flx.width * flx.scale;
canvas.height = flx.height * flx.scale;
const context = canvas.getContext("2d");
const sheet = new Image();
let shown = -1;

// Stored frame n, each pixel a block of flx.scale, never blended with its neighbours.
function paint(n) {
  if (n === shown) return;
  shown = n;
  context.imageSmoothingEnabled = false;
  context.drawImage(sheet, (n % flx.columns) * flx.width, Math.floor(n / flx.columns) * flx.height,
                    flx.width, flx.height, 0, 0, canvas.width, canvas.height);
}

// The sequence position of frame step n, from 0: the whole sequence once, then its loop part.
function positionAt(n) {
  const length = flx.sequence.length;
  return n < length ? n : flx.loopStart + (n - length) % (length - flx.loopStart);
}

// The stored frame on show once `ticks` ticks have passed.
function frameAfter(ticks) {
  const steps = ticks - (flx.handOver > 0 && ticks >= flx.handOver ? 1 : 0);
  return steps <= 0 ? 0 : flx.sequence[positionAt(steps - 1)];
}

let audio = null, buffers = [null, null, null], voices = [], startedAt = 0, playing = false;

// One clock for pictures and sound: the audio context's, when there is one.
function now() { return audio ? audio.currentTime : performance.now() / 1000; }

// 8-bit unsigned samples, as the programs hand them to the device.
function clipBuffer(clip) {
  if (!clip) return null;
  const bytes = atob(clip.pcm);
  const buffer = audio.createBuffer(1, bytes.length, clip.rate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < bytes.length; ++i) samples[i] = (bytes.charCodeAt(i) - 128) / 128;
  return buffer;
}

function voice(buffer, when, loop) {
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.loop = loop;
  source.connect(audio.destination);
  source.start(when);
  return source;
}

function step() {
  if (!playing) return;
  paint(frameAfter(Math.max(0, Math.floor((now() - startedAt) * 1000 / flx.period))));
  requestAnimationFrame(step);
}

async function play() {
  playButton.disabled = true;
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!audio && AudioContextType && flx.clips.some((clip) => clip)) {
    audio = new AudioContextType();
    buffers = flx.clips.map(clipBuffer);
  }
  if (audio && audio.state !== "running") {
    // A context the browser holds back would stop the clock: the pictures then play without it.
    await Promise.race([audio.resume().catch(() => {}), new Promise((done) => setTimeout(done, 1000))]);
    if (audio.state !== "running") audio = null;
  }
  // A moment's lead, so that the first clip starts when the first picture's time begins.
  startedAt = now() + 0.05;
  voices = [];
  if (audio && buffers[0]) voices.push(voice(buffers[0], startedAt, false));
  if (audio && buffers[1] && flx.handOver > 0) {
    voices.push(voice(buffers[1], startedAt + flx.handOver * flx.period / 1000, true));
  }
  playing = true;
  stopButton.disabled = false;
  requestAnimationFrame(step);
}

function finish() {
  shown = -1;
  paint(0);
  playButton.disabled = false;
}

// As the window closes: the pictures stop, what sounds is cut off, the end clip plays to its end.
function stop() {
  playing = false;
  stopButton.disabled = true;
  const at = now();
  for (const source of voices) source.stop(at);
  voices = [];
  if (!audio || !buffers[2]) return finish();
  voice(buffers[2], at, false).onended = finish;
}

playButton.addEventListener("click", play);
stopButton.addEventListener("click", stop);
sheet.onload = () => { paint(0); playButton.disabled = false; };
sheet.src = "data:image/png;base64," + flx.sheet;
</script>
</body>
</html>
)page";

}  // namespace floxa::tool
