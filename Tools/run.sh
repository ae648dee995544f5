#!/usr/bin/env bash
# Builds the game (optimised, in build/release-game) and starts it from the
# repository root, where it finds its "Assets" folder. The window placement
# is kept in SaveData/ between runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/release-game -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF
cmake --build build/release-game -j "$(nproc)"
exec build/release-game/Source/Program/Korvane4100Ascent
