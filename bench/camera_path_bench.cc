// The camera path alone, without writing frames: 32767 positions on 100
// control points at degree 3, sampled by parameter (the default), evenly by
// arc length, eased, round a loop, and measured for look-ahead lookups; and
// the look points of --ahead. On 100 and on 32767 points: the default path,
// the path through the points (--through) and the keyed one (--keys, with and
// without --through), the keyed paths also on 32767 points that bunch into
// hairpins; and the interpolation's solve alone on 32767 points. Then the
// camera options against the plain sampling across degrees from 1 to 32766
// and point counts up to 32767, on points scattered at random (where a high
// degree makes the curve wind tightly): each row of bm_degree is one degree,
// point count and position count, sampled plainly, evenly, eased, with look
// points ahead, with a target path (both sampled plainly) and with a target
// path, both sampled evenly. The whole-run ratios are in camera_bench.sh.
//
// The heap is kept between rounds (glibc's trim and mmap thresholds raised):
// otherwise whether a round finds its memory already mapped or pays the
// kernel to clear fresh pages depends on the order its blocks are freed in,
// which gave the plain rows their pages for free and charged the even ones
// about 0.6 ms a round. A single run pays that clearing once, for whatever it
// touches, with or without these options.

#include "input/point_file.h"
#include "spline/camera_path.h"
#include "spline/interpolation.h"
#include "spline/testing/spline_testing.h"
#include "tests/scattered_points.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// `target` samples both paths plainly, as a run with a target path and no
// other camera option does: it is the floor for `even_target`, both paths
// sampled evenly.
enum class sampling_kind { plain, even, ease, ahead, target, even_target };

// One row: degree, control points, positions, sampling_kind.
void bm_degree(benchmark::State& state) {
  const int degree = static_cast<int>(state.range(0));
  const std::vector<point> control = scattered_points(static_cast<int>(state.range(1)), 1);
  const int count = static_cast<int>(state.range(2));
  const auto kind = static_cast<sampling_kind>(state.range(3));
  const std::vector<point> aim = scattered_points(20, 2);
  path_request request{degree, count, {}, false};
  if (kind == sampling_kind::even || kind == sampling_kind::even_target) {
    request.sampling.even = true;
  }
  if (kind == sampling_kind::ease) request.sampling = {.even = true, .ease_frames = count / 4};
  if (kind == sampling_kind::ahead) {
    request.measure = true;
    request.ahead = 5.0;
  }
  for (auto _ : state) {
    camera_path path = make_camera_path(control, false, request);
    benchmark::DoNotOptimize(path.position.data());
    if (kind == sampling_kind::target || kind == sampling_kind::even_target) {
      camera_path target =
          make_camera_path(aim, false, {std::min(degree, 19), count, request.sampling, false});
      benchmark::DoNotOptimize(target.position.data());
    }
  }
  static constexpr const char* names[] = {"plain", "even",   "ease",
                                          "ahead", "target", "even target"};
  state.SetLabel(names[state.range(3)]);
}

// Degrees, point counts and position counts: the light rows, timed over as
// many rounds as the library picks, and the heavy ones (seconds a row), once.
void rows_of(benchmark::internal::Benchmark* b, std::initializer_list<std::array<int, 3>> rows) {
  for (const auto& row : rows) {
    for (int kind = 0; kind < 6; ++kind) b->Args({row[0], row[1], row[2], kind});
  }
}

void light_rows(benchmark::internal::Benchmark* b) {
  rows_of(b, {{1, 200, 32767},
              {2, 200, 32767},
              {3, 200, 32767},
              {5, 200, 32767},
              {1, 32767, 32767},
              {2, 32767, 32767},
              {3, 32767, 32767},
              {40, 200, 32767},
              {68, 200, 20000},
              {90, 200, 10000},
              {150, 200, 2000}});
}

void heavy_rows(benchmark::internal::Benchmark* b) {
  rows_of(b, {{1000, 1200, 400}, {32766, 32767, 3}});
}

}  // namespace

BENCHMARK(bm_degree)->Apply(light_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_degree)->Apply(heavy_rows)->Unit(benchmark::kMillisecond)->Iterations(1);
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

int main(int argc, char** argv) {
#ifdef __GLIBC__
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
