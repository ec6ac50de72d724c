# Sourced by the benchmark scripts, after they set `root` (the project) and
# `build` (the release build directory, BUILD_DIR or build/bench-release).
#
#   bench_build TARGET...   configures the release build with the benchmarks
#                           and builds TARGET...
#   bench_enter_work_dir    goes into WORK_DIR (default a new temporary
#                           directory), made when missing

bench_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRAVOY_TESTS=OFF -DTRAVOY_BENCH=ON >/dev/null
  cmake --build "$build" --target "$@" -j4 >/dev/null
}

bench_enter_work_dir() {
  work=${WORK_DIR:-$(mktemp -d)}
  mkdir -p "$work"
  cd "$work"
}
