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

# flxtool sound on a 50 MB clip against sox decoding the same bytes as 7800 Hz VOX ADPCM.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$bench/makelongclip "$work/long" 50000000
hyperfine --warmup 1 --runs 5 \
  "build/native/tools/flxtool sound $work/long.flx --raw --out $work/flxtool" \
  "sox -t vox -r 7800 $work/long.vox -t u8 $work/sox.raw"
