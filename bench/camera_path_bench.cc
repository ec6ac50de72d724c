// The camera path alone, without writing frames: 32767 positions on 100
// control points at degree 3, sampled by parameter (the default), evenly by
// arc length, eased, round a loop, and measured for look-ahead lookups; and
// the look points of --ahead. On 100 and on 32767 points: the default path,
// the path through the points (--through) and the keyed one (--keys, with and
// without --through), the keyed paths also on 32767 points that bunch into
// hairpins; and the interpolation's solve alone on 32767 points.
// The whole-run ratios are in camera_bench.sh.

#include "input/point_file.h"
#include "spline/camera_path.h"
#include "spline/interpolation.h"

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

// The wander round a courtyard at parameter w (0 to 99 for its 100 points).
void append_wander_point(std::string& text, double w) {
  char line[96];
  std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", 30 * std::sin(w * 0.37) + w * 0.2,
                3 + 2 * std::sin(w * 0.11), 30 * std::cos(w * 0.23));
  text += line;
}

// `count` points along the wander, from its first point to its hundredth
// (100 points: one at each whole w), read from their point file: when closed,
// the last line repeats the first and reading adds the control point of a
// closed path. With `hairpins`, the wander's formula runs on to w = count - 1
// instead: every 17 points a turn, and where x turns back the points bunch
// into hairpins that a path through them must nearly stop for.
control_point_list wander(bool closed, int count = 100, bool hairpins = false) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    append_wander_point(text, hairpins ? i : i * 99.0 / (count - 1));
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

// A key on every tenth point, spread evenly over the frames.
std::vector<path_key> every_tenth(std::size_t points) {
  std::vector<path_key> keys;
  for (std::size_t i = 10; i + 1 < points; i += 10) {
    keys.push_back({i, 1.0 + static_cast<double>(i) * (positions - 1) / (points - 1)});
  }
  return keys;
}

void run_authored(benchmark::State& state, int points, bool through, bool keyed,
                  bool hairpins = false) {
  const control_point_list control = wander(false, points, hairpins);
  path_authoring authoring{through, {}, {}};
  if (keyed) authoring.keys = every_tenth(control.points.size());
  for (auto _ : state) {
    camera_path path =
        make_authored_path(control.points, false, {3, positions, {}, false}, authoring);
    benchmark::DoNotOptimize(path.position.data());
  }
}

void bm_plain_100(benchmark::State& s) { run_authored(s, 100, false, false); }
void bm_through_100(benchmark::State& s) { run_authored(s, 100, true, false); }
void bm_keys_100(benchmark::State& s) { run_authored(s, 100, false, true); }
void bm_through_keys_100(benchmark::State& s) { run_authored(s, 100, true, true); }
void bm_plain_32767(benchmark::State& s) { run_authored(s, positions, false, false); }
void bm_through_32767(benchmark::State& s) { run_authored(s, positions, true, false); }
void bm_keys_32767(benchmark::State& s) { run_authored(s, positions, false, true); }
void bm_through_keys_32767(benchmark::State& s) { run_authored(s, positions, true, true); }
void bm_keys_32767_hairpins(benchmark::State& s) { run_authored(s, positions, false, true, true); }
void bm_through_keys_32767_hairpins(benchmark::State& s) {
  run_authored(s, positions, true, true, true);
}

// The interpolating curve through 32767 points: parameters, knots, the banded
// collocation system built, solved and refined.
void bm_solve_32767(benchmark::State& state) {
  const control_point_list control = wander(false, positions);
  for (auto _ : state) {
    std::optional<interpolating_curve> c = clamped_interpolation(control.points, 3);
    if (!c) std::abort();
    benchmark::DoNotOptimize(c->curve.control.data());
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
BENCHMARK(bm_plain_100)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_through_100)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_keys_100)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_through_keys_100)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_plain_32767)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_through_32767)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_keys_32767)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_through_keys_32767)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_keys_32767_hairpins)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_through_keys_32767_hairpins)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_solve_32767)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
