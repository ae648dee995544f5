#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. a sanitized build (AddressSanitizer + UndefinedBehaviorSanitizer): the
#      headless tests, then the GPU tests under Xvfb on lavapipe with the
#      Khronos validation layer, then (beside the optimised build) the soak,
#      Classic and Neo matches for three minutes with leak checking at its
#      exit, and the scenarios that play whole matches to their winners;
#   2. an optimised build: every benchmark once, briefly;
#   3. a clang build: each libFuzzer target for a bounded time.
# Both builds compile, and the fuzzers run, while the soak and the whole
# matches play.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
# Each stage's heading carries the run's elapsed time, so a slow run shows
# which stage took it.
stage() { printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

# A small quarantine of freed blocks: the default 256 MiB keeps stale pointers
# to blocks a program leaked, and the leak check then counts them as reachable.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/Tools/lsan.supp:print_suppressions=0}"

stage "sanitized build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON
cmake --build build/asan -j "$jobs"

stage "headless tests"
ctest --test-dir build/asan -L headless -j "$jobs" --output-on-failure

stage "GPU tests (Xvfb, lavapipe, validation layer)"
# Each GPU test program starts an Xvfb display of its own (Tools/own-display.sh);
# the end-to-end scenarios (label e2e) are GPU programs and run here.
ctest --test-dir build/asan -L gpu -j 4 --output-on-failure

stage "soak and whole matches (label long), beside the optimised and fuzzer builds"
# The soak plays for a fixed wall time and a whole match lasts the minutes its
# rules fix, so they run while the optimised and fuzzer builds compile rather than adding
# their minutes to the run; their output follows when they end. The
# benchmarks wait for them, so they time a quiet machine. Each of these
# programs keeps only about one and a half cores busy (lavapipe's rasteriser
# threads mostly wait on one another), so five at once leave room for the
# builds beside them; the longest whole match bounds the stage either way.
soak_log="$root/build/asan/soak-stage.log"
ctest --test-dir build/asan -L 'soak|long' -j 5 --output-on-failure >"$soak_log" 2>&1 &
soak=$!

stage "optimised build and benchmarks"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=ON
cmake --build build/release -j "$jobs"

stage "fuzzer build"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_TESTS=OFF -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=ON
cmake --build build/fuzz -j "$jobs" --target fuzzers

stage "fuzzers, beside the last whole matches"
# Each fuzzer runs for a fixed time and times nothing, so a busy machine costs
# it only inputs, not a result.
fuzz_status=0
ctest --test-dir build/fuzz -L fuzz -j "$jobs" --output-on-failure || fuzz_status=$?

stage "waiting for the soak and the whole matches"
soak_status=0
wait "$soak" || soak_status=$?
echo "-- soak"
cat "$soak_log"
# Its closing line: the rounds played and the resident memory's growth.
grep -h '^soak: .*resident memory' build/asan/Testing/Temporary/LastTest.log || true
if [ "$soak_status" -ne 0 ]; then
  echo "the soak or a whole match failed (status $soak_status)" >&2
  exit "$soak_status"
fi
if [ "$fuzz_status" -ne 0 ]; then
  echo "a fuzzer failed (status $fuzz_status)" >&2
  exit "$fuzz_status"
fi
stage "benchmarks"
ctest --test-dir build/release -L benchmark -j 4 --output-on-failure
stage "done"
