# Sourced by the test and demo scripts: a display and a sound server for the Windows programs.
# Starts Xvfb when no display answers, and a PulseAudio server with a null sink whose monitor the
# tests record; exports DISPLAY, XDG_RUNTIME_DIR, PULSE_SINK and FLOXA_SINK. Starts only what is
# missing and leaves running what it started (the session's end, or CI's, stops it).

floxa_display_ok() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }
if ! floxa_display_ok; then
  export DISPLAY=:97
  if ! floxa_display_ok; then
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do floxa_display_ok && break; sleep 0.1; done
  fi
fi

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/floxa-runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if ! pactl info >/dev/null 2>&1; then
  # As root PulseAudio warns that it is meant for a user session; it runs all the same.
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    >/dev/null 2>&1 || true
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
export FLOXA_SINK=floxa_null
if ! pactl list short sinks 2>/dev/null | cut -f2 | grep -qx "$FLOXA_SINK"; then
  pactl load-module module-null-sink sink_name="$FLOXA_SINK" rate=44100 >/dev/null
fi
# Every PulseAudio client started from here, Wine among them, plays into the null sink.
export PULSE_SINK="$FLOXA_SINK"

# A second display that shows two monitors side by side, of different sizes, for the saver's
# tests across monitors: Xvfb with one wide screen, whose RandR monitors dualmonitors.py declares
# (-noreset keeps them when the last client leaves). Exports FLOXA_DUAL_DISPLAY; a caller may name
# another display number by setting it first. Wine keeps one display per wineserver, so the tests
# on it run in a prefix of their own (tools/scripts/dualprefix.sh).
export FLOXA_DUAL_DISPLAY="${FLOXA_DUAL_DISPLAY:-:98}"
floxa_dual_ok() { DISPLAY="$FLOXA_DUAL_DISPLAY" xdpyinfo >/dev/null 2>&1; }
if ! floxa_dual_ok; then
  Xvfb "$FLOXA_DUAL_DISPLAY" -screen 0 1824x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  for _ in $(seq 50); do floxa_dual_ok && break; sleep 0.1; done
fi
DISPLAY="$FLOXA_DUAL_DISPLAY" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/dualmonitors.py" || true
