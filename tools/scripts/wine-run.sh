#!/usr/bin/env bash
# Runs a Windows program in the project's Wine prefix; CTest uses it as the cross-compiling emulator.
# The program's exit code is passed on.
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
