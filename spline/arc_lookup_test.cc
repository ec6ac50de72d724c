// Lookups along a measured curve checked against an independent measure of
// the arc length: Gauss-Legendre quadrature in long double of the speed
// |C'(u)| from the derivative curve, on short pieces between knots, at the
// accuracy the lookups promise (lookup_accuracy of the whole length).

#include "spline/arc_lookup.h"

#include "spline/arc_measure.h"
#include "spline/curve.h"
#include "tests/scattered_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The nodes and weights of the Gauss-Legendre rule of `nodes` points on
// [-1, 1], by Newton's method on the Legendre polynomial (in long double).
struct gauss_rule {
  static constexpr int nodes = 12;
  std::array<long double, nodes> x{};
  std::array<long double, nodes> w{};

  gauss_rule() {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int i = 0; i < nodes; ++i) {
      long double z = std::cos(pi * (i + 0.75L) / (nodes + 0.5L));
      long double derivative = 0.0L;
      for (int step = 0; step < 100; ++step) {
        long double p0 = 1.0L;
        long double p1 = z;
        for (int k = 2; k <= nodes; ++k) {
          const long double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = nodes * (z * p1 - p0) / (z * z - 1.0L);
        const long double next = z - p1 / derivative;
        if (next == z) break;
        z = next;
      }
      x[static_cast<std::size_t>(i)] = z;
      w[static_cast<std::size_t>(i)] = 2.0L / ((1.0L - z * z) * derivative * derivative);
    }
  }
};

// The independent measure: the length along `curve` from a to b (a <= b), the
// speed integrated by the rule on `pieces` equal parts of every stretch
// between knots.
struct reference_length {
  bspline_curve velocity;
  std::vector<double> knots;  // the distinct knots inside the range
  gauss_rule rule;
  static constexpr int pieces = 32;

  explicit reference_length(const bspline_curve& curve) : velocity(derivative_curve(curve)) {
    for (double k : curve.knots) {
      if (k > curve.begin && k < curve.end && (knots.empty() || k > knots.back())) {
        knots.push_back(k);
      }
    }
  }

  long double over(double a, double b) const {
    long double sum = 0.0L;
    double from = a;
    auto next = std::upper_bound(knots.begin(), knots.end(), a);
    while (from < b) {
      const double to = next != knots.end() && *next < b ? *next++ : b;
      const long double width =
          (static_cast<long double>(to) - static_cast<long double>(from)) / pieces;
      for (int p = 0; p < pieces; ++p) {
        const long double start = static_cast<long double>(from) + p * width;
        for (int i = 0; i < gauss_rule::nodes; ++i) {
          const auto k = static_cast<std::size_t>(i);
          const long double u = start + 0.5L * width * (rule.x[k] + 1.0L);
          const point v = curve_point(velocity, static_cast<double>(u));
          const auto x = static_cast<long double>(v.x);
          const auto y = static_cast<long double>(v.y);
          const auto z = static_cast<long double>(v.z);
          const long double speed = std::sqrt(x * x + y * y + z * z);
          sum += 0.5L * width * rule.w[k] * speed;
        }
      }
      from = to;
    }
    return sum;
  }
};

struct curve_case {
  std::string what;
  bspline_curve curve;
};

std::vector<curve_case> curves() {
  const std::vector<point> arch{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  return {
      {"the quadratic arch", clamped_curve(arch, 3)},
      {"a cubic through scattered points", clamped_curve(scattered_points(12, 7), 4)},
      {"a quintic through scattered points", clamped_curve(scattered_points(30, 11), 6)},
      {"a periodic cubic", periodic_curve(scattered_points(9, 3), 3)},
  };
}

}  // namespace

TEST(ArcLookup, AscendingLookupsWithinTheStatedAccuracy) {
  constexpr int lookups = 3001;
  for (const curve_case& c : curves()) {
    SCOPED_TRACE(c.what);
    const measured_curve m = measure_curve(c.curve);
    const reference_length reference(c.curve);
    const double whole = total_length(m);
    const long double exact_whole = reference.over(c.curve.begin, c.curve.end);
    EXPECT_NEAR(whole, static_cast<double>(exact_whole), lookup_accuracy * whole);
    arc_cursor cursor(m);
    double u_before = c.curve.begin;
    long double length_before = 0.0L;
    double worst = 0.0;
    for (int i = 0; i < lookups; ++i) {
      const double s = whole * i / (lookups - 1);
      const double u = cursor.parameter_at(s);
      ASSERT_GE(u, u_before) << i;
      length_before += reference.over(u_before, u);
      u_before = u;
      worst = std::max(worst,
                       static_cast<double>(std::abs(length_before - static_cast<long double>(s))));
    }
    EXPECT_LE(worst, lookup_accuracy * whole);
  }
}

TEST(ArcLookup, SingleLookupsAndLengthsWithinTheStatedAccuracy) {
  for (const curve_case& c : curves()) {
    SCOPED_TRACE(c.what);
    const measured_curve m = measure_curve(c.curve);
    const reference_length reference(c.curve);
    const double whole = total_length(m);
    for (int i = 0; i <= 40; ++i) {
      // Spread out of order, each from a cursor of its own.
      const double share = std::fmod(0.618033988749895 * i, 1.0);
      const double s = whole * share;
      const double u = parameter_at(m, s);
      EXPECT_NEAR(static_cast<double>(reference.over(c.curve.begin, u)), s, lookup_accuracy * whole)
          << i;
      const double v = c.curve.begin + (c.curve.end - c.curve.begin) * share;
      EXPECT_NEAR(arc_cursor(m).length_at(v), static_cast<double>(reference.over(c.curve.begin, v)),
                  lookup_accuracy * whole)
          << i;
    }
  }
}
