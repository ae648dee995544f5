#!/usr/bin/env bash
# Writes the current image of every golden-test scene into one folder, so a
# reviewer can look at what the passes draw:
#   Tools/capture-scenes.sh [folder]      (default: captures/)
# It builds the sanitized tree (build/asan, as Tools/test.sh does; BUILD_DIR
# overrides it) and runs the tests labelled "golden" under Xvfb with
# KORVANE_CAPTURE_DIR set. The goldens themselves are left alone; a capture
# that no longer matches its golden still fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/captures}")
build=${BUILD_DIR:-$root/build/asan}
mkdir -p "$out"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON > /dev/null
cmake --build "$build" -j "$(nproc)"
status=0
KORVANE_CAPTURE_DIR="$out" xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --test-dir "$build" -L golden --output-on-failure || status=$?
echo "Scene captures: $out"
ls "$out"
exit "$status"
