# Sourced by dpiprefix.sh and dualprefix.sh: copies the project's Wine prefix to make another.
# The copy may run while tests use the base prefix, which then creates and deletes files of its
# own (FLOXA.INI, temporary files): one that vanishes mid-copy is no error, and the settings a test
# left behind are not carried over. The registry hives, which wineserver replaces whole by
# renaming, are what the copy needs; it fails if they did not come across.
floxa_copy_prefix() {
  local base="$1" copy="$2"
  cp -a "$base" "$copy" 2>/dev/null || true
  rm -f "$copy/drive_c/windows/FLOXA.INI"
  local hive
  for hive in system.reg user.reg userdef.reg; do
    if [ ! -s "$copy/$hive" ]; then
      echo "could not copy the Wine prefix $base: $hive is missing" >&2
      return 1
    fi
  done
}
