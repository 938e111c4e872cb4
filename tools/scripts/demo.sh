#!/usr/bin/env bash
# Sets up what is missing, builds, and plays the demo animation in the player under Wine.
# With a display, the player opens there: close it from its icon's system menu. Without one, it
# plays on Xvfb for a few seconds and leaves a screenshot and a recording of its sound.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"

bash tools/scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
export WINEPREFIX=$(bash tools/scripts/wineprefix.sh)
bin=build/windows
demo=$bin/demo/demo.flx
player=$bin/player/flxwin.exe

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Playing $demo in flxwin.exe; close it from its icon's system menu."
  exec tools/scripts/wine-run.sh "$player" "$demo"
fi

source tools/scripts/services.sh
out=$here/build/demo-run
mkdir -p "$out"
stream_format=(--format=s16le --rate=44100 --channels=1 --latency-msec=200)
# A silent stream keeps the null sink running, so its monitor records in real time throughout.
pacat --playback -d "$FLOXA_SINK" "${stream_format[@]}" --raw </dev/zero &
keeper=$!
parec -d "$FLOXA_SINK.monitor" "${stream_format[@]}" --file-format=wav "$out/flxwin-demo.wav" &
recorder=$!
for _ in $(seq 100); do [ "$(stat -c %s "$out/flxwin-demo.wav" 2>/dev/null || echo 0)" -gt 4096 ] && break; sleep 0.05; done

tools/scripts/wine-run.sh "$player" "$demo" &
playing=$!
sleep 6
import -window root "$out/flxwin-demo-screen.png"
convert "$out/flxwin-demo-screen.png" -crop 120x90+0+0 +repage -scale 400% "$out/flxwin-demo.png"
# Close the player as its system menu's close would: the end clip plays, then it exits.
tools/scripts/wine-run.sh "$bin/tests/e2e/sendcommand.exe" FloxaForWin32 close
wait "$playing" || true
sleep 1
kill -INT "$recorder"; wait "$recorder" || true
kill "$keeper"; wait "$keeper" 2>/dev/null || true
echo "The demo played on a virtual display ($DISPLAY)."
echo "  screenshot:      $out/flxwin-demo.png (top-left corner, 4x) and $out/flxwin-demo-screen.png"
echo "  recorded sound:  $out/flxwin-demo.wav"
