#!/usr/bin/env bash
# Prints the path of a Wine prefix whose windows a window manager manages, as in a prefix of Wine's
# own making on a user's desktop: a copy of the project's prefix, made once beside it, without the
# project's "Managed"="N" (which lets Wine place its windows itself on an Xvfb with no window
# manager). For the tests that run the programs under one (tests/e2e/test_player_wm.py).
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"

managed() {
  floxa_in_copy "$1" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f
  if ! grep -q '"Managed"="Y"' "$1/user.reg"; then
    echo "wmprefix.sh: could not let the window manager manage the windows of $1" >&2
    exit 1
  fi
}
floxa_prefix_copy wm wm-1 managed
