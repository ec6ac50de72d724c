// Interpolating B-splines and the banded solves under them, checked by their
// properties: the solves against products of known solutions, the curves
// through every point, on a line for points on a line, continuous in every
// derivative below the degree across their knots and round a loop's seam.

#include "spline/interpolation.h"

#include "spline/band_solve.h"
#include "spline/testing/spline_testing.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <tuple>
#include <vector>

namespace {

// The promise for every point on the path, as a fraction of its length.
constexpr double accuracy = path_accuracy;

// Points wandering through space, some close together and some far apart,
// with sharp turns.
std::vector<point> wander(int count) {
  std::vector<point> p;
  for (int i = 0; i < count; ++i) {
    const double step = 1.0 + 4.0 * (i % 3);
    p.push_back({30 * std::sin(i * 0.37) + i * step * 0.1, 3 + 2 * std::sin(i * 1.1),
                 30 * std::cos(i * 0.23)});
  }
  return p;
}

double polygon(const std::vector<point>& p, bool closed) {
  double sum = 0.0;
  for (std::size_t k = 1; k < p.size(); ++k) sum += distance(p[k - 1], p[k]);
  return closed ? sum + distance(p.back(), p.front()) : sum;
}

// The r-th derivative curve.
bspline_curve derivative(const bspline_curve& c, int r) {
  bspline_curve d = c;
  for (int i = 0; i < r; ++i) d = derivative_curve(d);
  return d;
}

// The largest jump of the r-th derivative across the curve's interior knots,
// measured a small step either side of each, as a fraction of its size.
double largest_jump(const bspline_curve& c, int r) {
  const bspline_curve d = derivative(c, r);
  const double h = 1e-7 * (c.end - c.begin);
  double size = 0.0;
  for (int i = 0; i <= 200; ++i) {
    size = std::max(size, length(curve_point(d, c.begin + (c.end - c.begin) * i / 200.0)));
  }
  double jump = 0.0;
  for (double u : c.knots) {
    if (!(u > c.begin + h && u < c.end - h)) continue;
    jump = std::max(jump, distance(curve_point(d, u - h), curve_point(d, u + h)));
  }
  return jump / size;
}

struct band_case {
  int size, lower, upper;
  bool cyclic;
};

}  // namespace

TEST(BandSolve, SolvesKnownSystems) {
  const band_case cases[] = {{1, 0, 0, false},  {7, 1, 1, false}, {50, 3, 2, false},
                             {50, 0, 4, false}, {9, 2, 2, true},  {60, 3, 3, true},
                             {5, 3, 3, true},   {4, 2, 1, true},  {200, 5, 7, true}};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> entry(0.0, 1.0);
  for (const band_case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size << " " << c.lower << " " << c.upper << " " << c.cyclic);
    // Diagonally dominant, so that no pivot vanishes.
    band_matrix a(c.size, c.lower, c.upper, c.cyclic);
    for (int i = 0; i < c.size; ++i) {
      for (int d = -c.lower; d <= c.upper; ++d) a.at(i, d) = entry(random);
      a.at(i, 0) += c.lower + c.upper + 1;
    }
    std::vector<point> x;
    for (int i = 0; i < c.size; ++i) x.push_back({entry(random), -entry(random), 10 * i - 3.0});
    std::vector<point> b = multiply_band(a, x);
    std::optional<band_factors> f = factor_band(a);
    ASSERT_TRUE(f);
    solve_band(*f, b);
    for (int i = 0; i < c.size; ++i) ASSERT_LT(distance(b[i], x[i]), 1e-12 * c.size * 10) << i;
  }
}

TEST(BandSolve, RefusesASingularMatrix) {
  // The entries (row, offset from the diagonal, value) of a 3x3 band matrix
  // with one band either side of the diagonal.
  struct singular {
    const char* name;
    std::vector<std::tuple<int, int, double>> entries;
  };
  const singular rows[] = {
      {"a zero pivot in the middle", {{0, 0, 1}, {0, 1, 2}, {1, -1, 2}, {1, 0, 4}, {2, 0, 1}}},
      // Rows 2 and 3 of [[1 1 0] [1 2 1] [0 1 1]] differ by the first after
      // elimination.
      {"a zero pivot only at the last row",
       {{0, 0, 1}, {0, 1, 1}, {1, -1, 1}, {1, 0, 2}, {1, 1, 1}, {2, -1, 1}, {2, 0, 1}}},
  };
  for (const singular& r : rows) {
    SCOPED_TRACE(r.name);
    band_matrix m(3, 1, 1);
    for (const auto& [row, offset, value] : r.entries) m.at(row, offset) = value;
    EXPECT_FALSE(factor_band(m));
  }
}

TEST(Interpolation, EveryPointOnTheCurveAtItsParameter) {
  for (bool periodic : {false, true}) {
    for (int count : {2, 3, 4, 9, 60}) {
      for (int degree : {1, 2, 3, 4, 5, 7}) {
        if (degree >= count || (periodic && count < 3)) continue;
        SCOPED_TRACE(testing::Message()
                     << (periodic ? "periodic" : "clamped") << " " << count << " deg " << degree);
        const std::vector<point> p = wander(count);
        std::optional<interpolating_curve> c =
            periodic ? periodic_interpolation(p, degree) : clamped_interpolation(p, degree);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->parameter.size(), p.size());
        EXPECT_EQ(c->parameter.front(), c->curve.begin);
        const double whole = polygon(p, periodic);
        for (std::size_t k = 0; k < p.size(); ++k) {
          ASSERT_LT(distance(curve_point(c->curve, c->parameter[k]), p[k]), accuracy * whole) << k;
        }
        // The curve starts at the first point; a clamped one ends at the last,
        // a periodic one back at the first.
        EXPECT_LT(distance(curve_point(c->curve, c->curve.begin), p.front()), accuracy * whole);
        EXPECT_LT(distance(curve_point(c->curve, c->curve.end), periodic ? p.front() : p.back()),
                  accuracy * whole);
      }
    }
  }
}

TEST(Interpolation, NearlySingularSetsAreRefinedToTheTolerance) {
  // Clusters of close points 40 apart: at these high degrees the first solve
  // misses the points by more than the tolerance, and it takes more than one
  // refinement, each held to the tolerance and not to the looser promise, to
  // bring every point within it.
  struct row {
    double gap;  // between the points of a cluster
    int per_cluster;
    int degree;
  };
  const row rows[] = {{0.003, 2, 20}, {0.003, 3, 28}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.degree);
    std::vector<point> p;
    for (int cluster = 0; cluster < 20; ++cluster) {
      for (int i = 0; i < r.per_cluster; ++i) {
        p.push_back({40.0 * cluster + r.gap * i, 7.0 * std::sin(cluster + r.gap * i),
                     3.0 * std::cos(1.3 * cluster) + r.gap * i * i});
      }
    }
    std::optional<interpolating_curve> c = clamped_interpolation(p, r.degree);
    ASSERT_TRUE(c);
    const double whole = polygon(p, false);
    for (std::size_t k = 0; k < p.size(); ++k) {
      ASSERT_LE(distance(curve_point(c->curve, c->parameter[k]), p[k]),
                interpolation_tolerance * whole)
          << k;
    }
  }
}

TEST(Interpolation, PointsWhoseSquaresOverflowGiveTheScaledCurve) {
  // Multiplied by 2^520 (or 2^-520) the squares of these coordinates leave
  // the range of doubles; the curve through them is the one through the
  // points themselves, multiplied exactly, its parameters by 2^260 (2^-260).
  const std::vector<point> p = wander(9);
  for (int exponent : {520, -520}) {
    for (bool periodic : {false, true}) {
      SCOPED_TRACE(testing::Message() << exponent << (periodic ? " periodic" : " clamped"));
      std::vector<point> far;
      for (const point& q : p) {
        far.push_back(
            {std::ldexp(q.x, exponent), std::ldexp(q.y, exponent), std::ldexp(q.z, exponent)});
      }
      const auto interpolate = [&](const std::vector<point>& points) {
        return periodic ? periodic_interpolation(points, 3) : clamped_interpolation(points, 3);
      };
      const std::optional<interpolating_curve> near_curve = interpolate(p);
      const std::optional<interpolating_curve> far_curve = interpolate(far);
      ASSERT_TRUE(near_curve && far_curve);
      ASSERT_EQ(far_curve->curve.control.size(), near_curve->curve.control.size());
      for (std::size_t i = 0; i < far_curve->curve.control.size(); ++i) {
        const point& c = near_curve->curve.control[i];
        EXPECT_EQ(far_curve->curve.control[i],
                  (point{std::ldexp(c.x, exponent), std::ldexp(c.y, exponent),
                         std::ldexp(c.z, exponent)}))
            << i;
      }
      std::vector<double> parameters = centripetal_parameters(p, periodic);
      for (double& t : parameters) t = std::ldexp(t, exponent / 2);
      EXPECT_EQ(centripetal_parameters(far, periodic), parameters);
      ASSERT_EQ(far_curve->parameter.size(), near_curve->parameter.size());
      for (std::size_t k = 0; k < far_curve->parameter.size(); ++k) {
        EXPECT_EQ(far_curve->parameter[k], std::ldexp(near_curve->parameter[k], exponent / 2));
      }
    }
  }
}

TEST(Interpolation, CentripetalParametersAndAveragedKnots) {
  const std::vector<point> p{{0, 0, 0}, {4, 0, 0}, {4, 9, 0}, {4, 9, 1}};
  EXPECT_EQ(centripetal_parameters(p, false), (std::vector<double>{0, 2, 5, 6}));
  EXPECT_EQ(centripetal_parameters(p, true),
            (std::vector<double>{0, 2, 5, 6, 6 + std::sqrt(std::sqrt(16.0 + 81.0 + 1.0))}));
  EXPECT_EQ(averaged_knots(std::vector<double>{0, 2, 5, 6}, 2),
            (std::vector<double>{0, 0, 0, 3.5, 6, 6, 6}));
  EXPECT_EQ(averaged_knots(std::vector<double>{0, 2, 5, 6}, 1),
            (std::vector<double>{0, 0, 2, 5, 6, 6}));
}

TEST(Interpolation, PointsOnALineGiveTheLine) {
  const std::vector<point> line{{0, 0, 0}, {0.5, 1, 2}, {6, 12, 24}, {7, 14, 28}, {20, 40, 80}};
  const point along{1.0 / std::sqrt(21.0), 2.0 / std::sqrt(21.0), 4.0 / std::sqrt(21.0)};
  for (int degree : {1, 2, 3, 4}) {
    SCOPED_TRACE(degree);
    std::optional<interpolating_curve> c = clamped_interpolation(line, degree);
    ASSERT_TRUE(c);
    for (int i = 0; i <= 400; ++i) {
      const point q = curve_point(c->curve, c->curve.end * i / 400.0);
      const double on = q.x * along.x + q.y * along.y + q.z * along.z;
      ASSERT_LT(distance(q, on * along), accuracy * polygon(line, false)) << i;
    }
  }
}

TEST(Interpolation, DegreeOneIsThePolyline) {
  const std::vector<point> p = wander(12);
  std::optional<interpolating_curve> c = clamped_interpolation(p, 1);
  ASSERT_TRUE(c);
  for (std::size_t k = 0; k + 1 < p.size(); ++k) {
    for (double f : {0.25, 0.5, 0.9}) {
      const double u = c->parameter[k] + f * (c->parameter[k + 1] - c->parameter[k]);
      const point expected = p[k] + f * (p[k + 1] - p[k]);
      ASSERT_LT(distance(curve_point(c->curve, u), expected), 1e-12 * polygon(p, false)) << k;
    }
  }
}

TEST(Interpolation, DerivativesBelowTheDegreeContinuousAcrossKnots) {
  for (bool periodic : {false, true}) {
    for (int degree : {2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << periodic << " degree " << degree);
      const std::vector<point> p = wander(14);
      std::optional<interpolating_curve> c =
          periodic ? periodic_interpolation(p, degree) : clamped_interpolation(p, degree);
      ASSERT_TRUE(c);
      for (int r = 0; r < degree; ++r) EXPECT_LT(largest_jump(c->curve, r), 1e-5) << r;
      // The degree-th derivative is piecewise constant and does jump: the
      // measure sees a jump where there is one.
      EXPECT_GT(largest_jump(c->curve, degree), 1e-3);
    }
  }
}

TEST(Interpolation, PeriodicCurveSeamless) {
  for (int degree : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(degree);
    const std::vector<point> p = wander(degree + 3);
    std::optional<interpolating_curve> c = periodic_interpolation(p, degree);
    ASSERT_TRUE(c);
    for (int r = 0; r < degree; ++r) {
      const bspline_curve d = derivative(c->curve, r);
      const point start = curve_point(d, d.begin);
      const point end = curve_point(d, d.end);
      EXPECT_LT(distance(start, end), 1e-9 * std::max(1.0, length(start))) << r;
    }
  }
}

TEST(Interpolation, RefusesWhatCannotBeReached) {
  const std::vector<point> p = wander(200);
  EXPECT_FALSE(clamped_interpolation(p, max_interpolation_degree + 1));
  EXPECT_FALSE(periodic_interpolation(p, max_interpolation_degree + 1));
  // High in the allowed range the clamped ends cannot be held in doubles.
  EXPECT_FALSE(clamped_interpolation(p, 45));
}

TEST(Interpolation, FirstCoincidentNeighbour) {
  const point a{1, 2, 3};
  const point b{1, 2, 4};
  struct row {
    std::vector<point> points;
    bool closed;
    std::optional<std::size_t> expected;
  };
  const row rows[] = {{{a, b, a}, false, std::nullopt},
                      {{a, a, b}, false, 0},
                      {{a, b, b}, false, 1},
                      {{a, b, a}, true, 2},
                      {{a, b}, true, std::nullopt},
                      {{a}, true, std::nullopt},
                      // Apart, but so close that their distance underflows.
                      {{{0, 0, 0}, {1e-170, 0, 0}, b}, false, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.points.size());
    EXPECT_EQ(first_coincident_neighbour(r.points, r.closed), r.expected);
  }
}

TEST(Interpolation, GrevilleParameters) {
  bspline_curve c;
  c.order = 4;
  c.knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  EXPECT_EQ(greville_parameter(c, 0), 0.0);
  EXPECT_EQ(greville_parameter(c, 1), 1.0 / 3.0);
  EXPECT_EQ(greville_parameter(c, 3), 2.0);
  EXPECT_EQ(greville_parameter(c, 5), 3.0);
}
