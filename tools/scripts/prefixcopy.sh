# Sourced by the scripts that make the tests' Wine prefixes (dpiprefix.sh, dualprefix.sh,
# testprefix.sh, japaneseprefix.sh, wmprefix.sh): each a copy of the project's prefix, made once
# beside it.

# Copies the prefix. The copy may run while tests use the base prefix, which then creates and
# deletes files of its own (FLOXA.INI, temporary files): one that vanishes mid-copy is no error,
# and the settings a test left behind are not carried over. The registry hives, which wineserver
# replaces whole by renaming, are what the copy needs; it fails if they did not come across.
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

# Prints the path of the copy named SUFFIX beside the project's prefix (tools/scripts/wineprefix.sh
# for the current XDG_CACHE_HOME, whatever WINEPREFIX the caller has set), making it when it is
# missing or was made for another VERSION: copied, then SETUP (a command given the copy's path, or
# nothing) run on it. It is made under a name of its own and renamed when whole, so that a failed or
# cut-off run leaves nothing half-made under the name the tests use. Concurrent calls for one copy
# wait for each other.
floxa_prefix_copy() {
  local suffix="$1" version="$2" setup="${3:-}"
  local scripts base target making
  scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  base="$(env -u WINEPREFIX bash "$scripts/wineprefix.sh")"
  target="$base-$suffix"
  exec 9>"$target.lock"
  flock 9
  if [ "$(cat "$target/floxa-prefix" 2>/dev/null)" != "$version" ]; then
    making="$target.making"
    rm -rf "$making" "$target"
    floxa_copy_prefix "$base" "$making"
    if [ -n "$setup" ]; then "$setup" "$making"; fi
    echo "$version" >"$making/floxa-prefix"
    mv -T "$making" "$target"
  fi
  exec 9>&-
  echo "$target"
}

# Runs a Wine command in the copy being made, without a display, and waits for its wineserver.
floxa_in_copy() {
  local copy="$1"
  shift
  (
    export WINEPREFIX="$copy" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
    "$@" >/dev/null 2>&1 || true
    wineserver -w
  )
}

# Sets NAME to VALUE among the settings of Wine's X11 driver in the copy being made, and ends the
# calling script with "could not WHAT" when the copy's registry does not hold it afterwards.
floxa_x11_setting() {
  local copy="$1" name="$2" value="$3" what="$4"
  floxa_in_copy "$copy" wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$name" /d "$value" /f
  if ! grep -q "\"$name\"=\"$value\"" "$copy/user.reg"; then
    echo "$(basename "$0"): could not $what in $copy" >&2
    exit 1
  fi
}
