#!/usr/bin/env bash
# Makes the project's 32-bit Wine prefix once (about half a minute); later runs find it ready.
# The prefix lives outside the source tree so that a fresh clone reuses it.
set -euo pipefail
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No display is needed to make a prefix; keep wineboot from asking for Mono or Gecko.
  WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# Xvfb has no window manager, and Wine would wait for one on every window shown or minimised;
# with unmanaged windows it places them itself at once.
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
echo "$WINEPREFIX"
