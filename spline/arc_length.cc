#include "spline/arc_length.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Nodes and weights of the 8-point Gauss-Legendre rule on [-1, 1], symmetric
// about 0 (Abramowitz and Stegun, Table 25.4), exact for polynomials of degree 15.
constexpr std::array<double, 4> gauss_nodes{
    0.1834346424956498049394761, 0.5255324099163289858177390, 0.7966664774136267395915539,
    0.9602898564975362316835609};
constexpr std::array<double, 4> gauss_weights{
    0.3626837833783619829651504, 0.3137066458778872873379622, 0.2223810344533744705443560,
    0.1012285362903762591525314};

// A piece with a kink in its speed (where C' vanishes) converges slowly; no
// piece is halved more often than this.
constexpr int max_halvings = 48;

// Parts each accepted piece is recorded in for lookups.
constexpr int lookup_cuts = 4;

// Newton steps allowed per lookup before the bracket's middle is taken.
constexpr int max_lookup_steps = 100;

double speed(const bspline_curve& derivative, double u) {
  return length(curve_point(derivative, u));
}

// The 8-point rule for the length over [a, b].
double gauss_length(const bspline_curve& derivative, double a, double b) {
  const double half = 0.5 * (b - a);
  const double middle = 0.5 * (a + b);
  double sum = 0.0;
  for (std::size_t i = 0; i < gauss_nodes.size(); ++i) {
    sum += gauss_weights[i] * (speed(derivative, middle - half * gauss_nodes[i]) +
                               speed(derivative, middle + half * gauss_nodes[i]));
  }
  return half * sum;
}

// The distinct knots inside the range, with its ends: the polynomial pieces.
std::vector<double> span_boundaries(const bspline_curve& c) {
  std::vector<double> cuts{c.begin};
  for (double k : c.knots) {
    if (k > cuts.back() && k < c.end) cuts.push_back(k);
  }
  if (c.end > c.begin) cuts.push_back(c.end);
  return cuts;
}

struct piece_builder {
  const bspline_curve& derivative;
  double tolerance_per_width;
  measured_curve& out;

  // Adds [a, b] (whose 8-point length is `whole`) as accepted pieces.
  void add(double a, double b, double whole, int halvings) {
    const double middle = 0.5 * (a + b);
    const double left = gauss_length(derivative, a, middle);
    const double right = gauss_length(derivative, middle, b);
    const bool settled = std::abs(whole - (left + right)) <= tolerance_per_width * (b - a);
    if (!settled && halvings < max_halvings && middle > a && middle < b) {
      add(a, middle, left, halvings + 1);
      add(middle, b, right, halvings + 1);
      return;
    }
    record(a, middle);
    record(middle, b);
  }

  // Records an accepted half [a, b] as lookup_cuts equal parts, each measured
  // by the 8-point rule (more accurate than the rule over the whole half), so
  // that a lookup starts its Newton search close to the answer.
  void record(double a, double b) {
    double from = a;
    for (int k = 1; k <= lookup_cuts; ++k) {
      const double to = k == lookup_cuts ? b : a + (b - a) * k / lookup_cuts;
      out.parameter.push_back(to);
      out.length.push_back(out.length.back() + gauss_length(derivative, from, to));
      from = to;
    }
  }
};

// The index k of the piece [parameter[k], parameter[k+1]] holding `value` in `table`.
std::size_t piece_of(const std::vector<double>& table, double value) {
  const auto above = std::upper_bound(table.begin(), table.end(), value);
  const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(above - table.begin() - 1, 0));
  return std::min(k, table.size() - 2);
}

}  // namespace

measured_curve measure_curve(bspline_curve curve) {
  measured_curve m;
  m.speed = derivative_curve(curve);
  m.curve = std::move(curve);
  m.parameter = {m.curve.begin};
  m.length = {0.0};
  if (m.curve.order >= 2) {
    std::vector<double> cuts = span_boundaries(m.curve);
    std::vector<double> rough;
    double estimate = 0.0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      rough.push_back(gauss_length(m.speed, cuts[i], cuts[i + 1]));
      estimate += rough.back();
    }
    const double width = m.curve.end - m.curve.begin;
    piece_builder builder{m.speed, width > 0.0 ? length_tolerance * estimate / width : 0.0, m};
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
      builder.add(cuts[i], cuts[i + 1], rough[i], 0);
  }
  // A curve that stands still (order 1) is one piece of no length.
  if (m.parameter.size() < 2) {
    m.parameter.push_back(m.curve.end);
    m.length.push_back(0.0);
  }
  return m;
}

double total_length(const measured_curve& m) { return m.length.back(); }

double length_at(const measured_curve& m, double u) {
  u = std::clamp(u, m.curve.begin, m.curve.end);
  const std::size_t k = piece_of(m.parameter, u);
  if (m.length[k + 1] == m.length[k]) return m.length[k];
  return m.length[k] + gauss_length(m.speed, m.parameter[k], u);
}

double parameter_at(const measured_curve& m, double s) {
  const double whole = total_length(m);
  if (!(whole > 0.0)) return m.curve.begin;
  s = std::clamp(s, 0.0, whole);
  if (s == whole) return m.curve.end;
  const std::size_t k = piece_of(m.length, s);
  double low = m.parameter[k];
  double high = m.parameter[k + 1];
  const double wanted = s - m.length[k];
  const double piece = m.length[k + 1] - m.length[k];
  if (!(piece > 0.0)) return low;
  const double tolerance = lookup_tolerance * whole;
  const double start = m.parameter[k];
  double u = low + (high - low) * (wanted / piece);
  for (int step = 0; step < max_lookup_steps; ++step) {
    const double error = gauss_length(m.speed, start, u) - wanted;
    if (std::abs(error) <= tolerance) return u;
    if (error > 0.0) {
      high = u;
    } else {
      low = u;
    }
    const double rate = speed(m.speed, u);
    double next = rate > 0.0 ? u - error / rate : low;
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (next == u) return u;
    u = next;
  }
  return u;
}
