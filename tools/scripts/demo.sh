#!/usr/bin/env bash
# Sets up what is missing, builds, and plays the demo animation in the player under Wine.
# With a display, the player opens there: close it from its icon's system menu, or press Ctrl-C.
# Without one, it plays on Xvfb for a few seconds and leaves a screenshot and a recording of its
# sound. Each step says so in one line; what the steps print goes to build/demo-*.log, shown when
# one fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
mkdir -p build

# Runs a step with its output in build/demo-NAME.log, which is shown if the step fails.
step() {
  local name=$1 log=build/demo-$1.log
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "demo.sh: $name failed; its output (from $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# setup.sh says "installing packages…" itself when any is missing.
bash tools/scripts/setup.sh demo
unset WINEPREFIX
prefix=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine
# Made before the build, which runs its drawing programs under Wine in this prefix.
[ -f "$prefix/system.reg" ] || echo "making the Wine prefix…"
step prefix bash tools/scripts/wineprefix.sh
export WINEPREFIX=$prefix
echo "building…"
bin=build/windows
step configure cmake --preset windows
# Only what the demo runs: the player, the demo, and the program that closes the player as its
# menu does.
step build cmake --build --preset windows --target flxwin demo sendcommand
demo=$bin/demo/demo.flx
player=$bin/player/flxwin.exe

playing=
# Ctrl-C ends the player as its menu's close does (the end clip plays), or at once if it does
# not answer, and gives the terminal back.
stop_player() {
  trap - INT TERM
  if [ -n "$playing" ] && kill -0 "$playing" 2>/dev/null; then
    tools/scripts/wine-run.sh "$bin/tests/e2e/sendcommand.exe" FloxaForWin32 close >/dev/null 2>&1 &
    local closer=$!
    for _ in $(seq 100); do kill -0 "$playing" 2>/dev/null || break; sleep 0.1; done
    kill "$playing" 2>/dev/null || true
    kill "$closer" 2>/dev/null || true
    wait "$playing" "$closer" 2>/dev/null || true
  fi
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Playing $demo in flxwin.exe; close it from its icon's system menu, or press Ctrl-C."
  trap 'stop_player; exit 130' INT
  trap 'stop_player; exit 143' TERM
  tools/scripts/wine-run.sh "$player" "$demo" &
  playing=$!
  wait "$playing" || true
  exit 0
fi

source tools/scripts/services.sh
out=$here/build/demo-run
mkdir -p "$out"
stream_format=(--format=s16le --rate=44100 --channels=1 --latency-msec=200)
keeper= recorder=
stop_all() {
  stop_player
  [ -z "$recorder" ] || kill -INT "$recorder" 2>/dev/null || true
  [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM
# A silent stream keeps the null sink running, so its monitor records in real time throughout.
pacat --playback -d "$FLOXA_SINK" "${stream_format[@]}" --raw </dev/zero &
keeper=$!
parec -d "$FLOXA_SINK.monitor" "${stream_format[@]}" --file-format=wav "$out/flxwin-demo.wav" &
recorder=$!
for _ in $(seq 100); do [ "$(stat -c %s "$out/flxwin-demo.wav" 2>/dev/null || echo 0)" -gt 4096 ] && break; sleep 0.05; done

echo "Playing $demo in flxwin.exe on a virtual display ($DISPLAY) for a few seconds…"
tools/scripts/wine-run.sh "$player" "$demo" &
playing=$!
sleep 6
import -window root "$out/flxwin-demo-screen.png"
convert "$out/flxwin-demo-screen.png" -crop 120x90+0+0 +repage -scale 400% "$out/flxwin-demo.png"
# Close the player as its system menu's close would: the end clip plays, then it exits.
tools/scripts/wine-run.sh "$bin/tests/e2e/sendcommand.exe" FloxaForWin32 close
wait "$playing" || true
playing=
sleep 1
kill -INT "$recorder"; wait "$recorder" || true
kill "$keeper"; wait "$keeper" 2>/dev/null || true
recorder= keeper=
echo "The demo played on a virtual display ($DISPLAY)."
echo "  screenshot:      $out/flxwin-demo.png (top-left corner, 4x) and $out/flxwin-demo-screen.png"
echo "  recorded sound:  $out/flxwin-demo.wav"
