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
#
# and, for the scripts that time whole travoy runs,
#
#   bench_travoy            builds travoy, sets `travoy` to it and goes into
#                           the work directory
#   courtyard_points        prints the 100 control points wandering round a
#                           courtyard that the camera benchmarks fly along
#   key_every_tenth FILE    prints the points of FILE with a key on every
#                           tenth but the first and the last, spread evenly
#                           over $frames frames
#   time_run NAME ARGS...   runs travoy ARGS... -f$frames -oframes/f into a
#                           fresh frames directory (the script sets `frames`),
#                           fails unless it wrote $frames frames, and keeps
#                           the best time of NAME in best_time[NAME]
#   best_ratio A B          best_time[A] / best_time[B] to three places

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

bench_travoy() {
  bench_build travoy
  travoy=$build/driver/travoy
  bench_enter_work_dir
  declare -gA best_time
}

# whole_run_bench DEFAULT_ROUNDS [ROUNDS]: what the whole-run benchmarks share:
# `rounds` (ROUNDS, else DEFAULT_ROUNDS), `frames` (the most the command line
# takes), travoy built and the work directory entered, and open.3d holding
# the courtyard's 100 control points.
whole_run_bench() {
  # shellcheck disable=SC2034  # read by the scripts that source this file
  rounds=${2:-$1}
  frames=32767
  bench_travoy
  courtyard_points >open.3d
}

courtyard_points() {
  awk 'BEGIN { for (i = 0; i < 100; i++) printf "%.4f %.4f %.4f\n", 30 * sin(i * 0.37) + i * 0.2, 3 + 2 * sin(i * 0.11), 30 * cos(i * 0.23) }'
}

# The scripts that time whole runs call these two after whole_run_bench.
key_every_tenth() {
  awk -v frames="$frames" '{ n[NR] = $0 } END { for (i = 1; i <= NR; i++) { k = i - 1; if (k % 10 == 0 && k > 0 && i < NR) printf "%s %.3f\n", n[i], 1 + k * (frames - 1) / (NR - 1); else print n[i] } }' "$1"
}

time_run() {
  local name=$1
  shift
  rm -rf frames && mkdir frames && sync
  local took
  took=$(elapsed "$travoy" "$@" -f"$frames" -oframes/f)
  [ "$(find frames -type f | wc -l)" -eq "$frames" ] || { echo "$name wrote the wrong number of frames" >&2; exit 1; }
  best_time[$name]=$(best "${best_time[$name]:-}" "$took")
}

best_ratio() { ratio "${best_time[$1]}" "${best_time[$2]}" 3; }
