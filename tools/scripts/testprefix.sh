#!/usr/bin/env bash
# Prints the path of the Wine prefix that the Windows tests run in, made once beside the project's
# prefix by copying it; later calls find it ready. The tests change what a prefix remembers (the
# open dialog's last folder for each program, FLOXA.INI, the sound devices of their own sinks,
# temporary files), so they run in this copy and the project's prefix stays as the user of demo.sh
# left it.
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"
floxa_prefix_copy tests tests-1
