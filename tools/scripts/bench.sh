#!/usr/bin/env bash
# Runs the benchmarks: in-process ones with Google Benchmark, whole commands with hyperfine, and
# the decoders of the 32-bit Windows build under Wine.
#
#   bash tools/scripts/bench.sh [--short] [--no-build]
#
# --short runs every part on small inputs with few rounds: its figures mean little, but it runs what
# the full run runs, and the tests run it so that no part can rot unseen. --no-build takes the build
# trees as they are (FLOXA_BENCH_NATIVE_BUILD, default build/native; FLOXA_BENCH_WINDOWS_BUILD,
# default build/windows, as another build's tree may be in use).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"

short=0 build=1
for arg in "$@"; do
  case "$arg" in
    --short) short=1 ;;
    --no-build) build=0 ;;
    *) echo "usage: bench.sh [--short] [--no-build]" >&2; exit 2 ;;
  esac
done
native="${FLOXA_BENCH_NATIVE_BUILD:-build/native}"
winbuild="${FLOXA_BENCH_WINDOWS_BUILD:-build/windows}"
if [ "$short" = 1 ]; then
  gbench=(--benchmark_repetitions=2 --benchmark_min_time=0.01)
  clipbytes=2000000 soundrounds=1 soundruns=1 runs=1 warmup=0
  frames=16 framesize=64 loopseconds=1 winrounds=3
else
  gbench=(--benchmark_repetitions=5)
  clipbytes=50000000 soundrounds=6 soundruns=3 runs=5 warmup=1
  frames=256 framesize=256 loopseconds=10 winrounds=31
fi
if [ "$build" = 1 ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native >/dev/null
fi
tool="$native/tools/flxtool/flxtool"
bench="$native/tests/bench"
for program in "$tool" "$bench/bench_frames" "$bench/bench_adpcm" "$bench/bench_troupe" "$bench/makelongclip"; do
  [ -x "$program" ] || { echo "bench.sh: $program is not built (build the native preset first)" >&2; exit 77; }
done

# Decoding and the copy it is held against run interleaved, repetition by repetition in random
# order, so that a change of the machine's load lands on both sides rather than on one.
for b in bench_frames bench_adpcm bench_troupe; do
  "$bench/$b" "${gbench[@]}" --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# flxtool sound on a long clip against sox and ffmpeg decoding the same bytes as Dialogic ADPCM at
# 7800 Hz (sox without dithering, -D, which our decoder does not do either). The clip is speech
# through our own encoder, repeated: decoders meet the step sizes of real sound. Rounds alternate
# between the three, so that a slow spell of a shared machine falls on all; the ratios are those
# of the medians of all runs. Then the peak memory of each, beside the input's size.
espeak-ng -w "$work/speech.wav" "Floxa plays little figures on the desktop. A sound when they start, \
a loop while they dance, and one more when they stop. The quick brown fox jumps over the lazy dog."
sox "$work/speech.wav" -r 7800 -e unsigned -b 8 -c 1 -t raw "$work/speech.u8"
"$bench/makelongclip" "$work/long" "$clipbytes" "$work/speech.u8"
flxsound="$tool sound $work/long.flx --raw --out $work/flxtool"
soxsound="sox -V1 -D -t vox -r 7800 $work/long.vox -t raw -e unsigned -b 8 $work/sox.raw"
ffsound="ffmpeg -v error -y -i $work/long.wav -f u8 $work/ffmpeg.raw"
for round in $(seq "$soundrounds"); do
  hyperfine -N --warmup "$warmup" --runs "$soundruns" --export-json "$work/sound$round.json" \
    "$flxsound" "$soxsound" "$ffsound" >/dev/null
done
/usr/bin/python3 - "$work"/sound*.json <<'EOF'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
medians = [statistics.median(t) for t in times.values()]
for name, median, runs in zip(["flxtool sound --raw", "sox -D", "ffmpeg"], medians, times.values()):
    print(f"{name + ':':21}median {median * 1e3:8.1f} ms of {len(runs)} runs")
print(f"flxtool is {medians[1] / medians[0]:.2f}x as fast as sox, {medians[2] / medians[0]:.2f}x as fast as ffmpeg")
EOF
echo "input: $(($(stat -c %s "$work/long.flx") / 1024)) KiB"
/usr/bin/time -f "flxtool sound --raw: peak %M KiB" $flxsound >/dev/null
/usr/bin/time -f "sox -D: peak %M KiB" $soxsound
/usr/bin/time -f "ffmpeg: peak %M KiB" $ffsound

# flxtool pack and export on frames of one size (16 colours, every frame different) with a loop
# clip, beside ffmpeg turning the same PNG frames into a GIF.
art="$work/art"
mkdir -p "$art"
ffmpeg -v error -f lavfi -i "testsrc=size=${framesize}x${framesize}:rate=25" -frames:v "$frames" \
  -vf "lutrgb=r=bitand(val\,192):g=bitand(val\,128):b=bitand(val\,128)" "$art/frame%03d.png"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ar 44100 "$art/start.wav"
ffmpeg -v error -f lavfi -i "sine=frequency=330:duration=$loopseconds" -ar 44100 "$art/loop.wav"
ffmpeg -v error -f lavfi -i sine=frequency=660:duration=1 -ar 44100 "$art/end.wav"
pack="$tool pack -q -o $work/art.flx $art/frame*.png --wait 2 --start-sound $art/start.wav --loop-sound $art/loop.wav --end-sound $art/end.wav"
$pack
# A flxtool built without the pages' WebAssembly module writes no page.
page=()
if "$tool" export "$native/demo/demo.flx" --html "$work/demo.html" -q; then
  page=("$tool export $work/art.flx --html $work/art.html -q")
fi
hyperfine --warmup "$warmup" --runs "$runs" \
  "ffmpeg -v error -y -framerate 25 -i $art/frame%03d.png $work/ffmpeg.gif" \
  "$pack" \
  "$tool export $work/art.flx --gif $work/art.gif -q" \
  "$tool export $work/art.flx --video $work/art.mp4 --seconds $loopseconds -q" \
  "${page[@]}" \
  "$tool sheet $work/art.flx $work/art-sheet.png"
# The pages beside their files: the demo's is to stay within 100 KB, the core's module inside it.
if [ ${#page[@]} -gt 0 ]; then
  for pair in "$work/demo.html:$native/demo/demo.flx" "$work/art.html:$work/art.flx"; do
    printf '%-9s %8d bytes for a .flx of %d\n' "$(basename "${pair%%:*}")" "$(stat -c %s "${pair%%:*}")" \
      "$(stat -c %s "${pair#*:}")"
  done
fi
# The GIF's size beside what gifsicle -O3 makes of it (the best-known optimiser, and slower) and
# ffmpeg's default and palettegen GIFs of the same frames.
ffmpeg -v error -y -framerate 25 -i "$art/frame%03d.png" \
  -vf "split[a][b];[a]palettegen=max_colors=16[p];[b][p]paletteuse=dither=none" "$work/palette.gif"
hyperfine --warmup "$warmup" --runs "$runs" "gifsicle -O3 $work/art.gif -o $work/gifsicle.gif"
for gif in art gifsicle ffmpeg palette; do
  printf '%-9s %8d bytes\n' "$gif.gif" "$(stat -c %s "$work/$gif.gif")"
done
echo "flxtool's GIF is $(( $(stat -c %s "$work/art.gif") * 1000 / $(stat -c %s "$work/gifsicle.gif") )) / 1000 of gifsicle -O3's"

# The demo's GIF at scale 4, one round of its loop, beside what ImageMagick's -layers optimize and
# ffmpeg's palettegen make of the same pictures and gifsicle -O3 of ours.
demo="$native/demo/demo.flx"
[ -f "$demo" ] || { echo "bench.sh: $demo is not built (build the native preset first)" >&2; exit 77; }
$tool export "$demo" --gif "$work/demo.gif" --scale 4 -q
convert "$work/demo.gif" -coalesce -layers optimize "$work/demo-magick.gif"
ffmpeg -v error -y -i "$work/demo.gif" -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse" "$work/demo-palette.gif"
gifsicle -O3 "$work/demo.gif" -o "$work/demo-gifsicle.gif"
for gif in demo demo-magick demo-palette demo-gifsicle; do
  printf '%-17s %8d bytes\n' "$gif.gif" "$(stat -c %s "$work/$gif.gif")"
done
echo "the demo's GIF at scale 4 is $(( $(stat -c %s "$work/demo.gif") * 1000 / $(stat -c %s "$work/demo-magick.gif") )) / 1000 of ImageMagick's -layers optimize"

# Frame and clip decoding in the 32-bit Windows build under Wine, each beside msvcrt's memcpy in
# the same process, alternated round by round (Google Benchmark is not built for mingw: the
# programs time themselves).
if [ "$build" = 1 ]; then
  cmake --preset windows -B "$winbuild" >/dev/null
  cmake --build "$winbuild" --target bench_frames_win32 bench_adpcm_win32 >/dev/null
fi
WINEPREFIX=$(bash tools/scripts/wineprefix.sh)
export WINEPREFIX
tools/scripts/wine-run.sh "$winbuild/tests/bench/bench_frames_win32.exe" "$winrounds"
tools/scripts/wine-run.sh "$winbuild/tests/bench/bench_adpcm_win32.exe" "$winrounds"
echo "bench.sh: every part ran"
