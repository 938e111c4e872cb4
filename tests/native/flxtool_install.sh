#!/usr/bin/env bash
# cmake --install puts flxtool, its manual page and the viewer page in a prefix, so that with the
# prefix's bin on the PATH `flxtool` runs and `man flxtool` shows the page. Usage: flxtool_install.sh CMAKE BUILD
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/flxtool" ] || fail "no bin/flxtool"
[ -f "$prefix/share/man/man1/flxtool.1" ] || fail "no share/man/man1/flxtool.1"
# The viewer page, where the manual page says it is, when this build has the pages' module.
if [ -f "$build/tools/authoring/floxa-viewer.html" ]; then
  cmp -s "$build/tools/authoring/floxa-viewer.html" "$prefix/share/floxa/floxa-viewer.html" ||
    fail "no share/floxa/floxa-viewer.html"
fi
version=$(PATH="$prefix/bin:$PATH" flxtool --version)
[[ $version == "flxtool "* ]] || fail "flxtool --version said: $version"
# man finds the page through the prefix and renders it without a warning.
page=$(MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=all flxtool 2>"$prefix/warnings")
[ ! -s "$prefix/warnings" ] || fail "man warned: $(cat "$prefix/warnings")"
grep -q '^NAME' <<<"$page" || fail "no NAME section"
grep -q 'flxtool - inspect, check, make and export' <<<"$page" || fail "no name line"
# Every command the tool's help lists has its place in the page.
for command in $("$prefix/bin/flxtool" --help | grep -o 'flxtool [a-z]\+' | cut -d' ' -f2 | sort -u); do
  grep -q "^ *$command " <<<"$page" || fail "the page does not describe $command"
done
echo ok
