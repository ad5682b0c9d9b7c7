#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: tools/run-fuzzers.sh [seconds-per-target]   (default 30)
set -eu
SECONDS_EACH="${1:-30}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DVESK_FUZZ=ON -DVESK_TESTS=OFF -DVESK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# Text fields reach fontconfig, which keeps process-lifetime allocations; the tests'
# suppressions name them.
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for target in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target" | sed 's/^fuzz_//')"
  work="$BUILD/corpus-$name"
  mkdir -p "$work"
  seeds=""
  [ -d "$ROOT/fuzz/seeds/$name" ] && seeds="$ROOT/fuzz/seeds/$name"
  echo "fuzzing $name for ${SECONDS_EACH}s"
  # shellcheck disable=SC2086
  "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -print_final_stats=1 "$work" $seeds
done
echo "fuzzing finished"
