#!/usr/bin/env bash
# Sets up what is missing, builds, and shows the bundled demo animation with flxtool.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash tools/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target flxtool demo >/dev/null
demo=build/native/demo/demo.flx
build/native/tools/flxtool info "$demo"
build/native/tools/flxtool check "$demo"
build/native/tools/flxtool frames "$demo" --png build/demo-frames
echo "frames of $demo written to build/demo-frames/"
