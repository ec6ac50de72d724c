#include "spline/interpolation.h"

#include "common/scale.h"
#include "spline/band_solve.h"

#include <algorithm>
#include <cmath>

namespace {

// Refinement steps tried at most; each gains as many digits as the system's
// condition leaves, so two or three settle any system that can be settled.
constexpr int max_refinements = 4;

// The nonzero basis functions of degree p at u in span s of `knots`: values
// for the functions s-p .. s, by the Cox-de Boor recursion arranged as in The
// NURBS Book, A2.2 (BasisFuns).
void basis_values(const std::vector<double>& knots, int s, int p, double u,
                  std::vector<double>& value) {
  std::vector<double> left(static_cast<std::size_t>(p + 1));
  std::vector<double> right(static_cast<std::size_t>(p + 1));
  value.assign(static_cast<std::size_t>(p + 1), 0.0);
  value[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - knots[static_cast<std::size_t>(s + 1 - j)];
    right[j] = knots[static_cast<std::size_t>(s + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = value[r] / (right[r + 1] + left[j - r]);
      value[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    value[j] = saved;
  }
}

double polygon_length(std::span<const point> points, bool closed) {
  double sum = 0.0;
  for (std::size_t k = 1; k < points.size(); ++k) sum += distance(points[k - 1], points[k]);
  if (closed && points.size() > 1) sum += distance(points.back(), points.front());
  return sum;
}

// One row of the collocation system: the columns (control indices) of the
// point's nonzero basis functions and their values.
struct collocation_row {
  int first_column;  // the basis function of values[0]
  std::vector<double> values;
};

// Solves the collocation system built from `rows` for `points`, writing the
// unknown control points through `set_control` (index, value) and measuring
// the misses with `miss` (the point minus the curve there), refined until
// they are within tolerance. `cyclic`: columns wrap modulo the point count.
template <typename SetControl, typename Miss>
bool solve_collocation(const std::vector<collocation_row>& rows, bool cyclic,
                       std::span<const point> points, double scale, SetControl set_control,
                       Miss miss) {
  const int m = static_cast<int>(points.size());
  int lower = 0;
  int upper = 0;
  for (int k = 0; k < m; ++k) {
    const collocation_row& row = rows[static_cast<std::size_t>(k)];
    const int last = row.first_column + static_cast<int>(row.values.size()) - 1;
    lower = std::max(lower, k - row.first_column);
    upper = std::max(upper, last - k);
  }
  band_matrix a(m, lower, upper, cyclic);
  for (int k = 0; k < m; ++k) {
    const collocation_row& row = rows[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      a.at(k, row.first_column + static_cast<int>(i) - k) += row.values[i];
    }
  }
  std::optional<band_factors> factors = factor_band(a);
  if (!factors) return false;
  std::vector<point> control(points.begin(), points.end());
  solve_band(*factors, control);
  for (int k = 0; k < m; ++k) set_control(k, control[static_cast<std::size_t>(k)]);
  double worst = 0.0;
  for (int step = 0;; ++step) {
    std::vector<point> residual = miss();
    worst = 0.0;
    for (const point& r : residual) worst = std::max(worst, length(r));
    if (!std::isfinite(worst)) return false;
    if (worst <= interpolation_tolerance * scale || step == max_refinements) break;
    solve_band(*factors, residual);
    for (int k = 0; k < m; ++k) {
      control[static_cast<std::size_t>(k)] =
          control[static_cast<std::size_t>(k)] + residual[static_cast<std::size_t>(k)];
      set_control(k, control[static_cast<std::size_t>(k)]);
    }
  }
  return worst <= path_accuracy * scale;
}

std::vector<point> misses(const interpolating_curve& c, std::span<const point> points) {
  std::vector<point> out(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    out[k] = points[k] - curve_point(c.curve, c.parameter[k]);
  }
  return out;
}

}  // namespace

namespace {

// The centripetal parameters (the sums of the square roots of the distances)
// as the points are.
std::vector<double> unscaled_parameters(std::span<const point> points, bool closed) {
  std::vector<double> t{0.0};
  for (std::size_t k = 1; k < points.size(); ++k) {
    t.push_back(t.back() + std::sqrt(distance(points[k - 1], points[k])));
  }
  if (closed) t.push_back(t.back() + std::sqrt(distance(points.back(), points.front())));
  return t;
}

// `points` divided by 2^exponent.
std::vector<point> divided_by_power_of_two(std::span<const point> points, int exponent) {
  std::vector<point> out;
  out.reserve(points.size());
  for (const point& p : points) out.push_back(scaled_by_power_of_two(p, -exponent));
  return out;
}

// `make(points)` on the points divided by 2^e (e from even_measuring_exponent)
// and its curve multiplied back, the control points by 2^e and the
// parameters and knots by 2^(e/2): exactly the curve `make` gives on the
// points themselves wherever its lengths do not overflow, and a finite one
// wherever the points' own squares would.
template <typename maker>
std::optional<interpolating_curve> at_measuring_scale(std::span<const point> points,
                                                      const maker& make) {
  const int exponent = even_measuring_exponent(points);
  if (exponent == 0) return make(points);
  std::optional<interpolating_curve> c = make(divided_by_power_of_two(points, exponent));
  if (!c) return c;
  const int root = exponent / 2;
  for (point& p : c->curve.control) p = scaled_by_power_of_two(p, exponent);
  for (double& u : c->curve.knots) u = std::ldexp(u, root);
  for (double& t : c->parameter) t = std::ldexp(t, root);
  c->curve.begin = std::ldexp(c->curve.begin, root);
  c->curve.end = std::ldexp(c->curve.end, root);
  return c;
}

// No parameter step between them: equal, or so close that their distance
// underflows to zero.
bool coincide(const point& a, const point& b) { return !(distance(a, b) > 0.0); }

}  // namespace

std::optional<std::size_t> first_coincident_neighbour(std::span<const point> points, bool closed) {
  const int exponent = even_measuring_exponent(points);
  const auto apart = [&](std::size_t a, std::size_t b) {
    return !coincide(scaled_by_power_of_two(points[a], -exponent),
                     scaled_by_power_of_two(points[b], -exponent));
  };
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (!apart(k, k + 1)) return k;
  }
  if (closed && points.size() > 1 && !apart(points.size() - 1, 0)) return points.size() - 1;
  return std::nullopt;
}

std::vector<double> centripetal_parameters(std::span<const point> points, bool closed) {
  const int exponent = even_measuring_exponent(points);
  if (exponent == 0) return unscaled_parameters(points, closed);
  std::vector<double> t = unscaled_parameters(divided_by_power_of_two(points, exponent), closed);
  for (double& v : t) v = std::ldexp(v, exponent / 2);
  return t;
}

std::vector<double> averaged_knots(std::span<const double> t, int p) {
  const int n = static_cast<int>(t.size()) - 1;
  std::vector<double> u(static_cast<std::size_t>(n + p + 2), t.back());
  for (int j = 0; j <= p; ++j) u[static_cast<std::size_t>(j)] = t.front();
  for (int j = 1; j <= n - p; ++j) {
    double sum = 0.0;
    for (int i = j; i < j + p; ++i) sum += t[static_cast<std::size_t>(i)];
    u[static_cast<std::size_t>(j + p)] = sum / p;
  }
  return u;
}

namespace {

// clamped_interpolation on the points as they are.
std::optional<interpolating_curve> clamped_unscaled(std::span<const point> points, int degree) {
  const int n = static_cast<int>(points.size()) - 1;
  const int p = degree;
  if (p > max_interpolation_degree) return std::nullopt;
  interpolating_curve c;
  c.parameter = unscaled_parameters(points, false);
  c.curve.order = p + 1;
  c.curve.knots = averaged_knots(c.parameter, p);
  c.curve.control.assign(points.begin(), points.end());
  c.curve.begin = 0.0;
  c.curve.end = c.parameter.back();
  std::vector<collocation_row> rows(points.size());
  for (int k = 0; k <= n; ++k) {
    const int s = span_of(c.curve, c.parameter[static_cast<std::size_t>(k)]);
    rows[static_cast<std::size_t>(k)].first_column = s - p;
    basis_values(c.curve.knots, s, p, c.parameter[static_cast<std::size_t>(k)],
                 rows[static_cast<std::size_t>(k)].values);
  }
  const bool solved = solve_collocation(
      rows, false, points, polygon_length(points, false),
      [&](int k, const point& v) { c.curve.control[static_cast<std::size_t>(k)] = v; },
      [&] { return misses(c, points); });
  if (!solved) return std::nullopt;
  // The ends are the first and last control points of a clamped curve.
  c.curve.control.front() = points.front();
  c.curve.control.back() = points.back();
  return c;
}

// periodic_interpolation on the points as they are.
std::optional<interpolating_curve> periodic_unscaled(std::span<const point> distinct, int degree) {
  const int m = static_cast<int>(distinct.size());
  const int p = degree;
  if (p > max_interpolation_degree) return std::nullopt;
  const std::vector<double> lap = unscaled_parameters(distinct, true);
  const double period = lap.back();
  // The parameters continued round the loop, t(k) for any k.
  const auto t = [&](int k) {
    const int turns = k >= 0 ? k / m : -((-k + m - 1) / m);
    return lap[static_cast<std::size_t>(k - turns * m)] + turns * period;
  };
  interpolating_curve c;
  c.parameter.assign(lap.begin(), lap.end() - 1);
  // Control index a stands for the basis function a - p, whose control point
  // is distinct point (a - p) mod m; knot index a for u_{a-p}, so that the
  // curve's range [0, period] lies inside the knots' valid range [u_0, u_{m+p}].
  const int controls = m + 2 * p;
  c.curve.order = p + 1;
  c.curve.begin = 0.0;
  c.curve.end = period;
  for (int a = 0; a <= controls + p; ++a) {
    const int l = a - p;
    double sum = 0.0;
    for (int i = l - p; i < l; ++i) sum += t(i);
    c.curve.knots.push_back(sum / p);
  }
  const auto point_of = [&](int a) { return ((a - p) % m + m) % m; };
  c.curve.control.resize(static_cast<std::size_t>(controls));
  for (int a = 0; a < controls; ++a) {
    c.curve.control[static_cast<std::size_t>(a)] = distinct[static_cast<std::size_t>(point_of(a))];
  }
  std::vector<collocation_row> rows(distinct.size());
  for (int k = 0; k < m; ++k) {
    const double u = c.parameter[static_cast<std::size_t>(k)];
    const int s = span_of(c.curve, u);
    // Basis function s - p, as control index, is basis s - 2p: column s - 2p.
    rows[static_cast<std::size_t>(k)].first_column = s - 2 * p;
    basis_values(c.curve.knots, s, p, u, rows[static_cast<std::size_t>(k)].values);
  }
  const bool solved = solve_collocation(
      rows, true, distinct, polygon_length(distinct, true),
      [&](int k, const point& v) {
        for (int a = k + p; a < controls; a += m) c.curve.control[static_cast<std::size_t>(a)] = v;
        for (int a = k + p - m; a >= 0; a -= m) c.curve.control[static_cast<std::size_t>(a)] = v;
      },
      [&] { return misses(c, distinct); });
  if (!solved) return std::nullopt;
  return c;
}

}  // namespace

std::optional<interpolating_curve> clamped_interpolation(std::span<const point> points,
                                                         int degree) {
  return at_measuring_scale(points,
                            [&](std::span<const point> p) { return clamped_unscaled(p, degree); });
}

std::optional<interpolating_curve> periodic_interpolation(std::span<const point> distinct,
                                                          int degree) {
  return at_measuring_scale(distinct,
                            [&](std::span<const point> p) { return periodic_unscaled(p, degree); });
}

double greville_parameter(const bspline_curve& curve, std::size_t i) {
  const int p = curve.order - 1;
  if (p < 1) return curve.knots.empty() ? curve.begin : curve.knots[i];
  double sum = 0.0;
  for (int j = 1; j <= p; ++j) sum += curve.knots[i + static_cast<std::size_t>(j)];
  return sum / p;
}
