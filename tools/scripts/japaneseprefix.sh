#!/usr/bin/env bash
# Prints the path of a Wine prefix for programs run under the Japanese code page (ja_JP.UTF-8),
# made once beside the project's prefix (tools/scripts/wineprefix.sh for the current
# XDG_CACHE_HOME) by copying it; later calls find it ready. Concurrent calls wait for each other.
#
# Wine keeps one set of locale-dependent settings a prefix (the code page's font links and
# substitutes among them) and rewrites them whenever a program starts under another code page
# than the last one did. Runs under both code pages in one prefix would rewrite them back and
# forth, under the feet of programs running in it at the time; so the Japanese ones get their own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/prefixcopy.sh"
base="$(env -u WINEPREFIX bash "$here/wineprefix.sh")"
target="$base-ja"
exec 9>"$target.lock"
flock 9
if [ "$(cat "$target/floxa-ja" 2>/dev/null)" != ja-1 ]; then
  # Made under a name of its own and renamed when whole, so that a cut-off run leaves nothing
  # half-made under the name the tests use.
  making="$target.making"
  rm -rf "$making" "$target"
  floxa_copy_prefix "$base" "$making"
  # One program under the code page now, so that the rewrite is done before any test runs in it.
  (
    export WINEPREFIX="$making" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
    LC_ALL=ja_JP.UTF-8 wine reg query 'HKCU\Software\Wine\Fonts' >/dev/null 2>&1 || true
    wineserver -w
  )
  echo ja-1 >"$making/floxa-ja"
  mv -T "$making" "$target"
fi
echo "$target"
