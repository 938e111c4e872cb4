#!/usr/bin/env bash
# Runs a Windows program in the project's Wine prefix; CTest uses it as the cross-compiling emulator.
# The program's exit code is passed on.
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine's helper processes, which the first program of a wineserver starts, would keep this
# script's output (CTest's pipe, for one) open until the server leaves.
bash "$(dirname "${BASH_SOURCE[0]}")/wineserver-up.sh"
exec wine "$@"
