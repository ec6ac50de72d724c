// The camera path alone, without writing frames: 32767 positions on 100
// control points at degree 3, sampled by parameter (the default), evenly by
// arc length, eased, round a loop, and measured for look-ahead lookups; and
// the look points of --ahead. Then the camera options against the plain
// sampling across degrees from 1 to 32766, on points scattered at random (where
// a high degree makes the curve wind tightly): each row of bm_degree is one
// degree, point count and position count, sampled plainly, evenly, eased, with
// look points ahead, with a target path (both sampled plainly) and with a
// target path, both sampled evenly. The whole-run ratios are in camera_bench.sh.

#include "input/point_file.h"
#include "spline/camera_path.h"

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

// `count` points scattered over a cube 20 wide by a linear congruential
// generator, the same on every machine.
std::vector<point> scattered(int count, unsigned long long seed) {
  std::vector<point> points;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * 20.0 - 10.0;
  };
  for (int i = 0; i < count; ++i) {
    const double x = next();
    const double y = next();
    points.push_back({x, y, next()});
  }
  return points;
}

// `target` samples both paths plainly, as a run with a target path and no
// other camera option does: it is the floor for `even_target`, both paths
// sampled evenly.
enum class sampling_kind { plain, even, ease, ahead, target, even_target };

// One row: degree, control points, positions, sampling_kind.
void bm_degree(benchmark::State& state) {
  const int degree = static_cast<int>(state.range(0));
  const std::vector<point> control = scattered(static_cast<int>(state.range(1)), 1);
  const int count = static_cast<int>(state.range(2));
  const auto kind = static_cast<sampling_kind>(state.range(3));
  const std::vector<point> aim = scattered(20, 2);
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

BENCHMARK_MAIN();
