#!/usr/bin/env bash
# Sourced by the benchmark scripts. Sets `root` (the project) and `build` (the
# release build directory: BUILD_DIR, default build/bench-release), and gives
#
#   bench_need TOOL WHERE   fails, naming WHERE (the Debian packages that have
#                           it), unless TOOL is on the PATH
#   bench_build TARGET...   configures the release build with the benchmarks
#                           and builds TARGET..., JOBS compile jobs at a time
#                           (default: one per processor)
#   bench_enter_work_dir    goes into WORK_DIR (default a new temporary
#                           directory, removed when the script exits), made
#                           when missing
#   now                     the time of day in seconds, to the nanosecond
#   best A B                the smaller of the times A and B (B when A is empty)
#   elapsed COMMAND...      runs COMMAND with its output thrown away and prints
#                           its wall time in seconds, to the millisecond; fails
#                           when COMMAND does
#   ratio A B [PLACES]      A / B to PLACES decimal places (default 2)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench-release}

bench_need() {
  command -v "$1" >/dev/null || { echo "$1 not found ($2)" >&2; exit 1; }
}

bench_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRAVOY_TESTS=OFF -DTRAVOY_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" -j "${JOBS:-$(nproc)}" >/dev/null
}

bench_enter_work_dir() {
  work=${WORK_DIR:-$(mktemp -d)}
  # A directory of the script's own goes with it; one given is left as it is.
  [ -n "${WORK_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
  mkdir -p "$work"
  cd "$work" || return
}

now() { date +%s.%N; }

best() { if [ -z "$1" ] || awk "BEGIN { exit !($2 < $1) }"; then echo "$2"; else echo "$1"; fi; }

elapsed() {
  local start end
  start=$(now)
  "$@" >/dev/null || return
  end=$(now)
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.3f", end - start }'
}

ratio() { awk -v a="$1" -v b="$2" -v places="${3:-2}" 'BEGIN { printf "%.*f", places, a / b }'; }
