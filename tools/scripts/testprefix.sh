#!/usr/bin/env bash
# Prints the path of the Wine prefix that the Windows tests run in, made once beside the project's
# prefix (tools/scripts/wineprefix.sh for the current XDG_CACHE_HOME) by copying it; later calls
# find it ready. The tests change what a prefix remembers (the open dialog's last folder for each
# program, FLOXA.INI, the sound devices of their own sinks, temporary files), so they run in this
# copy and the project's prefix stays as the user of demo.sh left it. Concurrent calls wait for
# each other.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/prefixcopy.sh"
base="$(env -u WINEPREFIX bash "$here/wineprefix.sh")"
target="$base-tests"
exec 9>"$target.lock"
flock 9
if [ ! -f "$target/floxa-tests" ]; then
  # Made under a name of its own and renamed when whole, so that a cut-off run leaves nothing
  # half-made under the name the tests use.
  making="$target.making"
  rm -rf "$making" "$target"
  floxa_copy_prefix "$base" "$making"
  echo tests >"$making/floxa-tests"
  mv -T "$making" "$target"
fi
echo "$target"
