#!/usr/bin/env bash
# Prints the path of the Wine prefix for the display with two monitors (FLOXA_DUAL_DISPLAY), made
# once beside the project's prefix (tools/scripts/wineprefix.sh for the current XDG_CACHE_HOME) by
# copying it; later calls find it ready. A wineserver keeps the monitors of the display its first
# program showed on, so programs on another display need a prefix, and so a wineserver, of their
# own. Concurrent calls wait for each other.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/prefixcopy.sh"
base="$(env -u WINEPREFIX bash "$here/wineprefix.sh")"
target="$base-dual"
exec 9>"$target.lock"
flock 9
# The marker names the prefix's version, so that one made before a change here is made again.
if [ "$(cat "$target/floxa-dual" 2>/dev/null)" != dual-2 ]; then
  # Made under a name of its own and renamed when whole, so that a cut-off run leaves nothing
  # half-made under the name the tests use.
  making="$target.making"
  rm -rf "$making" "$target"
  floxa_copy_prefix "$base" "$making"
  # The monitors are declared as RandR monitors of one screen, which Wine sees only through
  # Xinerama: with 32-bit libXrandr installed it would ask RandR for the outputs instead, and find
  # one.
  (
    export WINEPREFIX="$making" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
    wineserver -w
  )
  if ! grep -q '"UseXRandR"="N"' "$making/user.reg"; then
    echo "dualprefix.sh: could not turn off XRandR in $making" >&2
    exit 1
  fi
  echo dual-2 >"$making/floxa-dual"
  mv -T "$making" "$target"
fi
echo "$target"
