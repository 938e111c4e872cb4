#!/usr/bin/env bash
# Sets up what is missing, builds all four configurations and runs every test: the core's tests on
# its WebAssembly module under node, the native suite, the same suite under ASan/UBSan with a
# bounded fuzz run, and the Windows programs' tests under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"

bash tools/scripts/setup.sh
source tools/scripts/services.sh
export WINEPREFIX=$(bash tools/scripts/wineprefix.sh) WINEARCH=win32 WINEDEBUG=-all
# The prefixes at other DPIs, the one for two monitors and the one for the Japanese code page are
# copies of the project's; made now, before any test runs in it, they copy a prefix at rest. So is
# the one that the other Windows tests run in, so that what they leave in a prefix is never what a
# user of demo.sh finds.
export WINEPREFIX=$(bash tools/scripts/testprefix.sh)
prefixes=("$WINEPREFIX")
for dpi in 96 144 192; do prefixes+=("$(bash tools/scripts/dpiprefix.sh "$dpi")"); done
dual=$(bash tools/scripts/dualprefix.sh)
prefixes+=("$dual")
prefixes+=("$(bash tools/scripts/japaneseprefix.sh)")

# A Windows build tree first configured with the -posix compilers keeps them in its cache, and with
# them the thread library whose imports keep the programs from loading on Windows XP.
if grep -q 'CMAKE_CXX_COMPILER:.*-posix' build/windows/CMakeCache.txt 2>/dev/null; then
  rm -rf build/windows/CMakeCache.txt build/windows/CMakeFiles
fi
jobs=$(nproc)
status=0
# The core's WebAssembly module first: the native and sanitize builds of flxtool carry it in the
# pages they write, and find it in build/wasm when they are configured. Emscripten's JavaScript
# optimizer looks for Debian's node modules, which a node of another origin does not know of.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
for preset in wasm native sanitize windows; do
  # flxtool is built in tools/flxtool/ now, where an older tree holds the program of that name.
  if [ -f "build/$preset/tools/flxtool" ]; then rm -f "build/$preset/tools/flxtool"; fi
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = windows ]; then
    # One wineserver a prefix for the whole Windows run instead of one per test program, started
    # right before it with Wine's helpers, all holding none of CTest's output: started by a test,
    # they would keep that test's output pipe open, and so the test running, until the server
    # left. It leaves 30 s after the last program; one up already (an earlier run's, still
    # waiting) serves as well. The two-monitor prefix's helpers belong on its own display.
    for prefix in "${prefixes[@]}"; do
      display=$DISPLAY
      [ "$prefix" = "$dual" ] && display=$FLOXA_DUAL_DISPLAY
      WINEPREFIX="$prefix" DISPLAY="$display" bash tools/scripts/wineserver-up.sh 30
    done
  fi
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
