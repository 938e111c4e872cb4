#!/usr/bin/env bash
# Starts the wineserver of $WINEPREFIX, when none runs for it yet, and with it Wine's helper
# processes (services.exe, explorer.exe /desktop on $DISPLAY, ...), all holding none of the
# caller's output. The first program of a wineserver starts those helpers, and they keep its
# standard output and error open until the server leaves: a CTest pipe among them would keep that
# test running as long.
#   wineserver-up.sh [SECONDS]   the server leaves SECONDS after its last program (default 3,
#                                as one that wine starts itself)
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# When a server runs already, this call fails at once and its helpers are up.
if wineserver "-p${1:-3}" >/dev/null 2>&1 </dev/null; then
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
fi
