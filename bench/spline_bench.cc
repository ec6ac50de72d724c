// The path evaluation: the literal Cox-de Boor recursion against the
// evaluation over the nonzero basis functions, and the latter at the largest
// run (32767 control points and positions). With TRAVOY_HAVE_GSL the same job
// is also run through GSL's de Boor evaluation (gsl_bspline_eval_nonzero) for
// comparison.
//
// Arguments of each benchmark: control points, order (degree + 1), positions.

#include "spline/bspline.h"
#include "spline/testing/bspline_literal.h"
#include "spline/testing/spline_testing.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstddef>
#include <vector>

#ifdef TRAVOY_HAVE_GSL
#include <gsl/gsl_bspline.h>
#include <gsl/gsl_vector.h>
#endif

namespace {

// A winding flight through space, the same for every run.
std::vector<point> flight(int count) {
  std::vector<point> control(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double a = 0.37 * k;
    control[static_cast<std::size_t>(k)] = {100 * std::cos(a) + k, 80 * std::sin(1.3 * a),
                                            5.0 * (k % 7)};
  }
  return control;
}

struct job {
  std::vector<point> control;
  int n;
  int t;
  int num_output;
};

job job_of(const benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  return {flight(count), count - 1, static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2))};
}

// Times one evaluation of the whole path by `evaluate`.
template <std::vector<point> (*evaluate)(int, int, std::span<const point>, int)>
void bm_evaluation(benchmark::State& state) {
  const job j = job_of(state);
  for (auto _ : state) {
    std::vector<point> path = evaluate(j.n, j.t, j.control, j.num_output);
    benchmark::DoNotOptimize(path.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * j.num_output);
}

void bm_bspline(benchmark::State& state) { bm_evaluation<bspline>(state); }
void bm_bspline_literal(benchmark::State& state) { bm_evaluation<bspline_literal>(state); }

BENCHMARK(bm_bspline_literal)->Args({1000, 4, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(bm_bspline)
    ->Args({1000, 4, 1000})
    ->Args({32767, 4, 32767})
    ->Args({32767, 11, 32767})
    ->Unit(benchmark::kMillisecond);

#ifdef TRAVOY_HAVE_GSL
// The same job through GSL: uniform breakpoints 0 .. n - t + 2 give the same
// clamped knot vector; every position but the last is evaluated over the t
// nonzero basis functions and the last is the last control point.
void bm_gsl_bspline(benchmark::State& state) {
  const job j = job_of(state);
  const auto order = static_cast<std::size_t>(j.t);
  const auto breakpoints = static_cast<std::size_t>(j.n - j.t + 3);
  gsl_bspline_workspace* workspace = gsl_bspline_alloc(order, breakpoints);
  gsl_bspline_knots_uniform(0.0, static_cast<double>(j.n - j.t + 2), workspace);
  gsl_vector* basis = gsl_vector_alloc(order);
  const double increment =
      j.num_output > 1 ? static_cast<double>(j.n - j.t + 2) / (j.num_output - 1) : 0.0;
  for (auto _ : state) {
    std::vector<point> path(static_cast<std::size_t>(j.num_output));
    double v = 0.0;
    for (int i = 0; i + 1 < j.num_output; ++i) {
      std::size_t first = 0;
      std::size_t last = 0;
      gsl_bspline_eval_nonzero(v, basis, &first, &last, workspace);
      point sum{};
      for (std::size_t k = first; k <= last; ++k) {
        const double weight = gsl_vector_get(basis, k - first);
        sum.x += j.control[k].x * weight;
        sum.y += j.control[k].y * weight;
        sum.z += j.control[k].z * weight;
      }
      path[static_cast<std::size_t>(i)] = sum;
      v += increment;
    }
    path.back() = j.control.back();
    benchmark::DoNotOptimize(path.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * j.num_output);
  gsl_vector_free(basis);
  gsl_bspline_free(workspace);
}

BENCHMARK(bm_gsl_bspline)
    ->Args({1000, 4, 1000})
    ->Args({32767, 4, 32767})
    ->Args({32767, 11, 32767})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
