#!/usr/bin/env bash
# Prints the path of a Wine prefix for programs run under the Japanese code page (ja_JP.UTF-8),
# made once beside the project's prefix by copying it; later calls find it ready.
#
# Wine keeps one set of locale-dependent settings a prefix (the code page's font links and
# substitutes among them) and rewrites them whenever a program starts under another code page
# than the last one did. Runs under both code pages in one prefix would rewrite them back and
# forth, under the feet of programs running in it at the time; so the Japanese ones get their own.
set -euo pipefail
source "$(dirname "$0")/prefixcopy.sh"

# One program under the code page now, so that the rewrite is done before any test runs in it.
rewritten() { floxa_in_copy "$1" env LC_ALL=ja_JP.UTF-8 wine reg query 'HKCU\Software\Wine\Fonts'; }
floxa_prefix_copy ja ja-1 rewritten
