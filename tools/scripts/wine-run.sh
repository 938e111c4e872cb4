#!/usr/bin/env bash
# Runs a Windows program in the project's Wine prefix; CTest uses it as the cross-compiling emulator.
# The program's exit code is passed on.
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# A wineserver that wine starts keeps this script's output open (CTest's pipe, for one) until it
# leaves, seconds after the program; one started here, when none runs for the prefix yet, holds
# none of it. When one runs, this call fails at once.
wineserver -p3 >/dev/null 2>&1 </dev/null || true
exec wine "$@"
