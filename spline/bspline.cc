#include "spline/bspline.h"

#include "spline/curve.h"

#include <algorithm>
#include <cstddef>

namespace {

// The clamped uniform knot vector u[0..n+order].
struct knots {
  std::vector<int> u;

  int operator[](int j) const { return u[static_cast<std::size_t>(j)]; }
};

// The index s with u[s] <= v < u[s+1] (the knots compared as doubles, as the
// order-1 case of `blend` compares them), or -1 when no span holds v. Tries the
// span of the previous parameter and the next one before searching, since the
// parameters ascend.
int find_span(const knots& k, double v, int hint) {
  const int last = static_cast<int>(k.u.size()) - 1;
  const auto holds = [&](int s) {
    return static_cast<double>(k[s]) <= v && v < static_cast<double>(k[s + 1]);
  };
  if (hint >= 0 && hint < last && holds(hint)) return hint;
  if (hint + 1 >= 0 && hint + 1 < last && holds(hint + 1)) return hint + 1;
  const auto above = std::upper_bound(k.u.begin(), k.u.end(), v, [](double value, int knot) {
    return value < static_cast<double>(knot);
  });
  const int s = static_cast<int>(above - k.u.begin()) - 1;
  return (s >= 0 && s < last) ? s : -1;
}

// One Cox-de Boor step: the basis function of index j and order r from those of
// index j and j + 1 and order r - 1, with blend's four cases and the same
// operations in the same order.
double cox_de_boor(const knots& k, int j, int r, double v, double lower_j, double lower_next) {
  const int a = k[j];
  const int b = k[j + r - 1];
  const int c = k[j + 1];
  const int d = k[j + r];
  if (b == a && d == c) return 0.0;
  if (b == a) return (d - v) / static_cast<double>(d - c) * lower_next;
  if (d == c) return (v - a) / static_cast<double>(b - a) * lower_j;
  const double left = (v - a) / static_cast<double>(b - a) * lower_j;
  const double right = (d - v) / static_cast<double>(d - c) * lower_next;
  return left + right;
}

// Where bspline tells its progress within one position: every report_steps
// Cox-de Boor steps (about a millisecond of work), so that even the highest
// order, whose table takes seconds, is seen to move.
struct progress_meter {
  static constexpr long long report_steps = 1 << 18;

  const spline_progress* report = nullptr;  // none when null
  int position = 0;
  long long steps_per_position = 1;  // the Cox-de Boor steps of one position
};

// Fills basis[0..order-1] with the basis functions of index s-order+1 .. s and
// order `order` at v, where s is the span holding v. Order 1 is 1 at s and 0 elsewhere; each
// higher order overwrites the table in ascending index, so that the entry of
// index j + 1 still holds the lower order when j is computed. Entries below the
// support of the current order stay exact zeros. Reporting is a template
// parameter so that a run without progress pays nothing for it in the inner
// loop.
template <bool reporting>
void basis_functions(const knots& k, int s, int order, double v, std::vector<double>& basis,
                     const progress_meter& meter) {
  std::fill(basis.begin(), basis.end(), 0.0);
  basis[static_cast<std::size_t>(order - 1)] = 1.0;
  long long steps_done = 0;
  long long steps_unreported = 0;
  for (int r = 2; r <= order; ++r) {
    for (int p = order - r; p < order; ++p) {
      const auto i = static_cast<std::size_t>(p);
      const double lower_next = p + 1 < order ? basis[i + 1] : 0.0;
      basis[i] = cox_de_boor(k, s - order + 1 + p, r, v, basis[i], lower_next);
    }
    if constexpr (reporting) {
      steps_unreported += r;
      if (steps_unreported >= progress_meter::report_steps) {
        steps_done += steps_unreported;
        steps_unreported = 0;
        (*meter.report)(meter.position, static_cast<double>(steps_done) /
                                            static_cast<double>(meter.steps_per_position));
      }
    }
  }
}

// The position at v: control[k] times its basis function summed over ascending
// k from +0.0, over the order functions that can be nonzero; (0, 0, 0) when no span
// holds v, as the full sum of zeros gives.
template <bool reporting>
point evaluate(const knots& k, int order, double v, std::span<const point> control,
               std::vector<double>& basis, int& span, const progress_meter& meter) {
  span = find_span(k, v, span);
  point sum{0.0, 0.0, 0.0};
  if (span < 0) return sum;
  basis_functions<reporting>(k, span, order, v, basis, meter);
  for (int p = 0; p < order; ++p) {
    const double weight = basis[static_cast<std::size_t>(p)];
    const point& c = control[static_cast<std::size_t>(span - order + 1 + p)];
    sum.x = sum.x + c.x * weight;
    sum.y = sum.y + c.y * weight;
    sum.z = sum.z + c.z * weight;
  }
  return sum;
}

}  // namespace

std::vector<double> evenly_spaced_parameters(double begin, double end, int count) {
  std::vector<double> parameters(static_cast<std::size_t>(count), end);
  parameter_walk walk(begin, end, count);
  for (int i = 0; i + 1 < count; ++i) {
    parameters[static_cast<std::size_t>(i)] = walk.value;
    walk.advance();
  }
  return parameters;
}

namespace {

// bspline, with `meter.report` told of every position when `reporting`.
// Reporting is a template parameter so that a run without progress pays
// nothing for it.
template <bool reporting>
std::vector<point> sample(int n, int order, std::span<const point> control, int num_output,
                          progress_meter meter) {
  if (num_output < 1) return {};
  knots k{std::vector<int>(static_cast<std::size_t>(n + order + 1))};
  clamped_uniform_knots(k.u, n, order);
  parameter_walk walk(0.0, n - order + 2, num_output);
  std::vector<double> basis(static_cast<std::size_t>(order));
  std::vector<point> output(static_cast<std::size_t>(num_output));
  int span = -1;
  for (int i = 0; i + 1 < num_output; ++i) {
    if constexpr (reporting) {
      (*meter.report)(i, 0.0);
      meter.position = i;
    }
    output[static_cast<std::size_t>(i)] =
        evaluate<reporting>(k, order, walk.value, control, basis, span, meter);
    walk.advance();
  }
  output[static_cast<std::size_t>(num_output - 1)] = control[static_cast<std::size_t>(n)];
  return output;
}

}  // namespace

std::vector<point> bspline(int n, int order, std::span<const point> control, int num_output,
                           const spline_progress& progress) {
  if (!progress) return sample<false>(n, order, control, num_output, {});
  const long long steps = std::max(1LL, static_cast<long long>(order) * (order + 1) / 2 - 1);
  return sample<true>(n, order, control, num_output, {&progress, 0, steps});
}
