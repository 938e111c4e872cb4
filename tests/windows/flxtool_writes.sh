#!/usr/bin/env bash
# flxtool.exe under Wine writes each output whole under its own name: a file already there is
# replaced, and no temporary file is left beside any of them. Usage: flxtool_writes.sh RUNNER
# FLXTOOL.EXE DEMO.FLX
set -euo pipefail
run=$1 tool=$2 demo=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf 'earlier' >"$dir/store.raw"
"$run" "$tool" frames "$demo" --raw "$dir/store.raw" >/dev/null
[ "$(head -c 7 "$dir/store.raw")" != earlier ] || fail "store.raw was not replaced"
[ "$(stat -c %s "$dir/store.raw")" -gt 7 ] || fail "store.raw is empty"

"$run" "$tool" frames "$demo" --png "$dir/png" >/dev/null
[ -s "$dir/png/frame000.png" ] || fail "no frame000.png"
mkdir "$dir/clips"
printf 'earlier' >"$dir/clips/start.wav"
"$run" "$tool" sound "$demo" --out "$dir/clips" >/dev/null
[ "$(head -c 4 "$dir/clips/start.wav")" = RIFF ] || fail "start.wav was not replaced by a WAV file"
printf 'earlier' >"$dir/sheet.png"
"$run" "$tool" sheet "$demo" "$dir/sheet.png" --scale 2 >/dev/null
[ "$(head -c 4 "$dir/sheet.png" | tail -c 3)" = PNG ] || fail "sheet.png was not replaced by a PNG file"

# The names a failed write would leave: dot files beside the outputs.
left=$(find "$dir" -name '.*' -type f)
[ -z "$left" ] || fail "temporary files left: $left"
# A folder that cannot be written to gives one line and exit 1.
if "$run" "$tool" frames "$demo" --raw "$dir/no/such/folder/x.raw" 2>"$dir/err"; then fail "wrote into no folder"; fi
[ "$(grep -c . "$dir/err")" = 1 ] || fail "not one line: $(cat "$dir/err")"
echo ok
