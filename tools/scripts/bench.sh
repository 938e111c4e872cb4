#!/usr/bin/env bash
# Runs the benchmarks: in-process ones with Google Benchmark, whole commands with hyperfine.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null
bench=build/native/tests/bench
$bench/bench_frames --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
$bench/bench_adpcm --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
$bench/bench_troupe --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# flxtool sound on a 50 MB clip against sox decoding the same bytes as 7800 Hz VOX ADPCM, sox
# without dithering (-D), which our decoder does not do either. Rounds alternate between the two,
# so that a slow spell of a shared machine falls on both; the ratio is that of the medians of all
# runs. Then the peak memory of each, beside the input's size.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$bench/makelongclip "$work/long" 50000000
flxsound="build/native/tools/flxtool sound $work/long.flx --raw --out $work/flxtool"
soxsound="sox -V1 -D -t vox -r 7800 $work/long.vox -t raw -e unsigned -b 8 $work/sox.raw"
for round in 1 2 3 4 5 6; do
  hyperfine -N --warmup 1 --runs 3 --export-json "$work/sound$round.json" "$flxsound" "$soxsound" >/dev/null
done
/usr/bin/python3 - "$work"/sound*.json <<'EOF'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
(flx, flxTimes), (sox, soxTimes) = times.items()
medians = [statistics.median(flxTimes), statistics.median(soxTimes)]
print(f"flxtool sound --raw: median {medians[0] * 1e3:.1f} ms of {len(flxTimes)} runs")
print(f"sox -D:              median {medians[1] * 1e3:.1f} ms of {len(soxTimes)} runs")
print(f"flxtool is {medians[1] / medians[0]:.2f}x as fast as sox")
EOF
echo "input: $(($(stat -c %s "$work/long.flx") / 1024)) KiB"
/usr/bin/time -f "flxtool sound --raw: peak %M KiB" $flxsound >/dev/null
/usr/bin/time -f "sox -D: peak %M KiB" $soxsound

# flxtool pack and export on 256 frames of 256 x 256 (16 colours, every frame different) with a
# 10 s loop clip, beside ffmpeg turning the same PNG frames into a GIF.
art="$work/art"
mkdir -p "$art"
ffmpeg -v error -f lavfi -i testsrc=size=256x256:rate=25 -frames:v 256 \
  -vf "lutrgb=r=bitand(val\,192):g=bitand(val\,128):b=bitand(val\,128)" "$art/frame%03d.png"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ar 44100 "$art/start.wav"
ffmpeg -v error -f lavfi -i sine=frequency=330:duration=10 -ar 44100 "$art/loop.wav"
ffmpeg -v error -f lavfi -i sine=frequency=660:duration=1 -ar 44100 "$art/end.wav"
tool=build/native/tools/flxtool
pack="$tool pack -o $work/art.flx $art/frame*.png --wait 2 --start-sound $art/start.wav --loop-sound $art/loop.wav --end-sound $art/end.wav"
$pack >/dev/null
hyperfine --warmup 1 --runs 5 \
  "ffmpeg -v error -y -framerate 25 -i $art/frame%03d.png $work/ffmpeg.gif" \
  "$pack" \
  "$tool export $work/art.flx --gif $work/art.gif" \
  "$tool export $work/art.flx --video $work/art.mp4 --seconds 10" \
  "$tool export $work/art.flx --html $work/art.html" \
  "$tool sheet $work/art.flx $work/art-sheet.png"
# The GIF's size beside what gifsicle -O3 makes of it (the best-known optimiser, and slower) and
# ffmpeg's default and palettegen GIFs of the same frames.
ffmpeg -v error -y -framerate 25 -i "$art/frame%03d.png" \
  -vf "split[a][b];[a]palettegen=max_colors=16[p];[b][p]paletteuse=dither=none" "$work/palette.gif"
hyperfine --warmup 1 --runs 5 "gifsicle -O3 $work/art.gif -o $work/gifsicle.gif"
for gif in art gifsicle ffmpeg palette; do
  printf '%-9s %8d bytes\n' "$gif.gif" "$(stat -c %s "$work/$gif.gif")"
done
echo "flxtool's GIF is $(( $(stat -c %s "$work/art.gif") * 1000 / $(stat -c %s "$work/gifsicle.gif") )) / 1000 of gifsicle -O3's"

# Frame and clip decoding in the 32-bit Windows build under Wine, each beside msvcrt's memcpy in
# the same process (Google Benchmark is not built for mingw: the programs time themselves). The
# Windows build directory can be named, as another build's tree may be in use.
winbuild="${FLOXA_BENCH_WINDOWS_BUILD:-build/windows}"
cmake --preset windows -B "$winbuild" >/dev/null
cmake --build "$winbuild" --target bench_frames_win32 bench_adpcm_win32 >/dev/null
WINEPREFIX=$(bash tools/scripts/wineprefix.sh)
export WINEPREFIX
tools/scripts/wine-run.sh "$winbuild/tests/bench/bench_frames_win32.exe" 31
tools/scripts/wine-run.sh "$winbuild/tests/bench/bench_adpcm_win32.exe" 31
