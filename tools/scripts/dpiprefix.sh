#!/usr/bin/env bash
# Prints the path of a Wine prefix whose screen DPI is the one given, made once beside the
# project's prefix (tools/scripts/wineprefix.sh for the current XDG_CACHE_HOME) by copying it and
# setting its DPI; later calls find it ready. Concurrent calls for one DPI wait for each other.
#   dpiprefix.sh DPI      DPI a whole number from 96 to 960 (96 is the unscaled screen)
#
# Wine 8.0 takes the screen's DPI (GetDeviceCaps LOGPIXELSX, GetDpiForMonitor) from
# HKCU\Control Panel\Desktop "LogPixels", and only where that is missing from
# HKLM\...\Hardware Profiles\Current\Software\Fonts "LogPixels", the value a new prefix has. Both
# are set, so that whichever a Wine release reads, and its fonts, agree.
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"

usage() { echo "usage: dpiprefix.sh DPI   (a whole number from 96 to 960)" >&2; exit 2; }
[ $# -eq 1 ] || usage
dpi="$1"
[[ "$dpi" =~ ^[1-9][0-9]{1,2}$ ]] && [ "$dpi" -ge 96 ] && [ "$dpi" -le 960 ] || usage

at_dpi() {
  floxa_in_copy "$1" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
  floxa_in_copy "$1" wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f
  local hex hive
  hex="$(printf '%08x' "$dpi")"
  for hive in user.reg system.reg; do
    if ! grep -q "\"LogPixels\"=dword:$hex" "$1/$hive"; then
      echo "dpiprefix.sh: could not set LogPixels to $dpi in $1/$hive" >&2
      exit 1
    fi
  done
}
floxa_prefix_copy "dpi$dpi" "dpi-$dpi" at_dpi
