#!/bin/sh
# Runs the renderer's stress benchmark (bench/stage_stress.cpp) on a private Xvfb
# server with Mesa's llvmpipe, as the tests' display runs do:
#   tools/run_stage_stress.sh [BUILD_DIR] [benchmark options...]
# BUILD_DIR defaults to build-release (a Release build with the benchmarks).
set -eu
build=${1:-build-release}
[ $# -gt 0 ] && shift
bench="$build/bench/bench_stage_stress"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

exec 3>&1
display_file=$(mktemp)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$display_file"' EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$display_file")" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe "$bench" "$@"
