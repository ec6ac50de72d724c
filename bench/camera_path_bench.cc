// The camera path alone, without writing frames: 32767 positions on 100
// control points at degree 3, sampled by parameter (the default), evenly by
// arc length, eased, round a loop, and measured for look-ahead lookups; and
// the look points of --ahead. The whole-run ratios are in camera_bench.sh.

#include "input/point_file.h"
#include "spline/camera_path.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int positions = 32767;

// 100 points wandering round a courtyard, read from their point file: when
// closed, the last line repeats the first and reading adds the control point
// of a closed path.
control_point_list wander(bool closed) {
  std::string text;
  char line[96];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", 30 * std::sin(i * 0.37) + i * 0.2,
                  3 + 2 * std::sin(i * 0.11), 30 * std::cos(i * 0.23));
    text += line;
  }
  if (closed) text += text.substr(0, text.find('\n') + 1);
  std::optional<control_point_list> read = read_points(text, count_control_points(text));
  if (!read || read->closed != closed) std::abort();  // the path this benchmark is about
  return *read;
}

void run(benchmark::State& state, bool closed, path_sampling sampling, bool measure) {
  const control_point_list control = wander(closed);
  for (auto _ : state) {
    camera_path path =
        make_camera_path(control.points, control.closed, {3, positions, sampling, measure});
    benchmark::DoNotOptimize(path.position.data());
  }
}

void bm_default(benchmark::State& s) { run(s, false, {}, false); }
void bm_even(benchmark::State& s) { run(s, false, {.even = true}, false); }
void bm_ease(benchmark::State& s) { run(s, false, {.even = true, .ease_frames = 1000}, false); }
void bm_closed(benchmark::State& s) { run(s, true, {}, false); }
void bm_loop(benchmark::State& s) { run(s, true, {.loop = true}, false); }
void bm_measured(benchmark::State& s) { run(s, false, {}, true); }

void bm_ahead_points(benchmark::State& state) {
  camera_path path = make_camera_path(wander(false).points, false, {3, positions, {}, true});
  for (auto _ : state) {
    for (double d : path.distance) benchmark::DoNotOptimize(point_along(path, d + 5.0));
  }
}

}  // namespace

BENCHMARK(bm_default)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_even)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_ease)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_closed)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_measured)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_ahead_points)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
