#!/usr/bin/env bash
# Sets up what is missing, builds all three configurations and runs every test:
# the native suite, the same suite under ASan/UBSan with a bounded fuzz run, and the Windows
# programs' tests under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"

bash tools/scripts/setup.sh
source tools/scripts/services.sh
export WINEPREFIX=$(bash tools/scripts/wineprefix.sh) WINEARCH=win32 WINEDEBUG=-all
# One wineserver for the whole run instead of one per test program; it leaves 30 s after the last.
# One that is up already (an earlier run's, still waiting) serves as well: then this call fails.
wineserver -p30 2>/dev/null || true
# The prefixes at other DPIs and the one for two monitors are copies of the project's; made now,
# before any test runs in it, they copy a prefix at rest.
for dpi in 96 144 192; do bash tools/scripts/dpiprefix.sh "$dpi" >/dev/null; done
bash tools/scripts/dualprefix.sh >/dev/null

# A Windows build tree first configured with the -posix compilers keeps them in its cache, and with
# them the thread library whose imports keep the programs from loading on Windows XP.
if grep -q 'CMAKE_CXX_COMPILER:.*-posix' build/windows/CMakeCache.txt 2>/dev/null; then
  rm -rf build/windows/CMakeCache.txt build/windows/CMakeFiles
fi
jobs=$(nproc)
status=0
for preset in native sanitize windows; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
