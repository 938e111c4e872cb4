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

# The same grammar as the Linux tool: options before the FILE, a value after "=", "--" before the
# names, -o for the sheet, and each writing command saying what it wrote, the name first.
said=$("$run" "$tool" sheet --scale=2 -o "$dir/sheet2.png" -- "$demo" | tr -d '\r')
cmp -s "$dir/sheet.png" "$dir/sheet2.png" || fail "sheet -o wrote another picture than sheet FILE OUT.png"
[[ $said == "$dir/sheet2.png: contact sheet of "* ]] || fail "sheet said: $said"
said=$("$run" "$tool" frames --output="$dir/store2.raw" "$demo" | tr -d '\r')
cmp -s "$dir/store.raw" "$dir/store2.raw" || fail "frames --output= wrote another store"
[[ $said == "$dir/store2.raw: frame store of "* ]] || fail "frames said: $said"
[ -z "$("$run" "$tool" frames -q -o "$dir/store3.raw" "$demo")" ] || fail "frames -q said something"
# help CMD is CMD --help, on stdout with exit 0, whatever else is on the line.
help=$("$run" "$tool" help sheet) || fail "help sheet failed"
[ "$help" = "$("$run" "$tool" sheet "$demo" --scale=0 --help)" ] || fail "help sheet is not sheet --help"
grep -q '^  -o, --output OUT.png ' <<<"$help" || fail "sheet's help has no line for -o: $help"
# A refusal says what to do instead.
if "$run" "$tool" frames "$demo" "$dir/x.raw" 2>"$dir/err"; then fail "frames took a second FILE"; fi
grep -q "frames reads one FILE; to write $dir/x.raw, name it with -o $dir/x.raw" "$dir/err" || fail "$(cat "$dir/err")"

# The names a failed write would leave: dot files beside the outputs.
left=$(find "$dir" -name '.*' -type f)
[ -z "$left" ] || fail "temporary files left: $left"
# A folder that cannot be written to gives one line and exit 1.
if "$run" "$tool" frames "$demo" --raw "$dir/no/such/folder/x.raw" 2>"$dir/err"; then fail "wrote into no folder"; fi
[ "$(grep -c . "$dir/err")" = 1 ] || fail "not one line: $(cat "$dir/err")"
echo ok
