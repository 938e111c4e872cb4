#!/usr/bin/env bash
# Prints the path of a Wine prefix whose windows a window manager manages, as in a prefix of Wine's
# own making on a user's desktop: a copy of the project's prefix, made once beside it, without the
# project's "Managed"="N" (which lets Wine place its windows itself on an Xvfb with no window
# manager). For the tests that run the programs under one (tests/e2e/test_player_wm.py).
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"

managed() { floxa_x11_setting "$1" Managed Y "let the window manager manage the windows"; }
floxa_prefix_copy wm wm-1 managed
