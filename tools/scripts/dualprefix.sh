#!/usr/bin/env bash
# Prints the path of the Wine prefix for the display with two monitors (FLOXA_DUAL_DISPLAY), made
# once beside the project's prefix by copying it; later calls find it ready. A wineserver keeps
# the monitors of the display its first program showed on, so programs on another display need a
# prefix, and so a wineserver, of their own.
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"

# The monitors are declared as RandR monitors of one screen, which Wine sees only through
# Xinerama: with 32-bit libXrandr installed it would ask RandR for the outputs instead, and find
# one.
without_xrandr() { floxa_x11_setting "$1" UseXRandR N "turn off XRandR"; }
floxa_prefix_copy dual dual-2 without_xrandr
