/*
 * Checks the fast B-spline evaluation against hand-worked values, against what must hold for
 * special orders and end points, and against a literal recursive evaluation of the same curve.
 * Positions are compared by bit pattern, except in the Bezier test, whose reference sums its terms
 * differently and so needs a tolerance. The helpers build knots and control points, some of them
 * random from fixed seeds and some passed through the point file reader, and the tests feed these
 * to both evaluations. The last test also records the progress callbacks and checks their order
 * and that listening changes no position.
 */
#include "spline/bspline.h"

#include "input/point_file.h"
#include "spline/testing/bspline_literal.h"
#include "spline/testing/spline_testing.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal; it also accepts two NaNs when their bits
// agree, where == would not.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same_bits(const point& a, const point& b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

// Seventeen significant digits tell any two different finite doubles apart, so a mismatch in the
// last bit shows in the message. Each number takes at most 24 characters, so three with their
// punctuation fit in the buffer.
std::string describe(const point& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g)", p.x, p.y, p.z);
  return text;
}

void expect_same_positions(const std::vector<point>& actual, const std::vector<point>& expected) {
  // The sizes must agree before the loop indexes both vectors. A failed ASSERT here returns from
  // this helper only; the calling test goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_TRUE(same_bits(actual[i], expected[i]))
        << "position " << i << ": " << describe(actual[i]) << " expected " << describe(expected[i]);
  }
}

// There are n + order + 1 knots, and the vector has to have that size before it is filled.
std::vector<int> knots(int n, int order) {
  std::vector<int> u(static_cast<std::size_t>(n + order + 1));
  clamped_uniform_knots(u, n, order);
  return u;
}

// Control points on a zig-zag with integer coordinates.
std::vector<point> zig_zag(int count) {
  std::vector<point> control;
  // The minus sign acts on the int, so the first point's z is +0.0 and not -0.0, which a
  // comparison by bits would tell apart.
  for (int k = 0; k < count; ++k) control.push_back({double(k), double(k % 2), double(-k)});
  return control;
}

// The n that the evaluations take is the index of the last control point, not the count; an empty
// vector would give -1.
int last_index(const std::vector<point>& control) { return static_cast<int>(control.size()) - 1; }

}  // namespace

TEST(ComputeIntervals, ClampedUniformKnots) {
  struct row {
    int n, order;
    std::vector<int> u;
  };
  // Each row is `order` zeros, the integers between, then `order` copies of n - order + 2. For n =
  // 5 and order 4 that is four 0s, then 1 and 2, then four 3s.
  const row rows[] = {
      {5, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
      {3, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
      {4, 2, {0, 0, 1, 2, 3, 4, 4}},
      {3, 1, {0, 1, 2, 3, 4}},
      {0, 1, {0, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "n=" << r.n << " order=" << r.order);
    EXPECT_EQ(knots(r.n, r.order), r.u);
  }
}

// The worked examples, for both evaluations.
TEST(Bspline, WorkedExamples) {
  struct row {
    const char* name;
    std::vector<point> control;
    int num_output;
    std::vector<point> expected;
  };
  // These decimals are exact in binary, so they can be compared by bits. In the first row the
  // middle parameter is 0.5 with weights 1/8, 3/8, 3/8, 1/8, giving x = 3/8 + 6/8 + 3/8 = 1.5. In
  // the second the parameters run from 0 to 2; at 1 the weights 1/4, 1/2, 1/4 fall on the three
  // inner points and give (3, 3, 0).
  const row rows[] = {
      {"one cubic segment on a line",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
       3,
       {{0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}}},
      {"two cubic segments",
       {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {8, 0, 0}},
       5,
       {{0, 0, 0}, {1.125, 3.375, 0}, {3, 3, 0}, {4.375, 1.125, 0}, {8, 0, 0}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const int n = last_index(r.control);
    expect_same_positions(bspline(n, 4, r.control, r.num_output), r.expected);
    expect_same_positions(bspline_literal(n, 4, r.control, r.num_output), r.expected);
  }
}

// A single position is the last control point rather than the first, because the rule that the
// last position is control[n] wins when both are the same position.
TEST(Bspline, OneOrTwoPositionsAreTheEndPoints) {
  const std::vector<point> control = {{1, 2, 3}, {4, -5, 6}, {7, 8, -9}, {10, 11, 12}};
  for (int order = 1; order <= 4; ++order) {
    SCOPED_TRACE(testing::Message() << "order=" << order);
    expect_same_positions(bspline(3, order, control, 1), {control[3]});
    expect_same_positions(bspline(3, order, control, 2), {control[0], control[3]});
  }
}

TEST(Bspline, StartsAndEndsExactlyAtTheEndControlPoints) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-1e3, 1e3);
  for (int order = 1; order <= 12; ++order) {
    // With no extra points, n + 1 equals the order, the fewest control points the order allows.
    for (int extra : {0, 1, 5, 40}) {
      std::vector<point> control(static_cast<std::size_t>(order + extra));
      for (point& p : control) p = {coordinate(random), coordinate(random), coordinate(random)};
      // Starts at 2 because a lone position is the end point and could not also match the first
      // control point.
      for (int num_output : {2, 3, 17, 100}) {
        SCOPED_TRACE(testing::Message() << "order=" << order << " points=" << control.size()
                                        << " positions=" << num_output);
        const std::vector<point> path = bspline(last_index(control), order, control, num_output);
        ASSERT_EQ(path.size(), static_cast<std::size_t>(num_output));
        EXPECT_TRUE(same_bits(path.front(), control.front()));
        EXPECT_TRUE(same_bits(path.back(), control.back()));
      }
    }
  }
}

TEST(Bspline, OrderOneStepsFromControlPointToControlPoint) {
  const std::vector<point> control = zig_zag(5);               // parameters 0 .. 5
  const std::vector<point> path = bspline(4, 1, control, 11);  // steps of 0.5
  // Position i lies at parameter i / 2.0, and the integer division picks the control point whose
  // unit span holds it: positions 8 and 9, at 4.0 and 4.5, both give control[4]. The last position
  // would index control[5], past the end, so it is checked separately.
  for (int i = 0; i + 1 < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(
        same_bits(path[static_cast<std::size_t>(i)], control[static_cast<std::size_t>(i / 2)]));
  }
  EXPECT_TRUE(same_bits(path.back(), control.back()));
}

TEST(Bspline, OrderTwoRunsAlongTheControlPolygon) {
  const std::vector<point> control = zig_zag(5);              // parameters 0 .. 4
  const std::vector<point> path = bspline(4, 2, control, 9);  // steps of 0.5
  for (std::size_t k = 0; k < control.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(same_bits(path[2 * k], control[k]));
    if (k + 1 < control.size()) {
      const point& a = control[k];
      const point& b = control[k + 1];
      // Halfway through a span both weights are 0.5, and with these small integers the weighted
      // sum and the halved sum are both exact, so even here the bits must agree.
      EXPECT_TRUE(same_bits(path[2 * k + 1], {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}));
    }
  }
}

TEST(Bspline, FullOrderIsOneBezierSegment) {
  // Bernstein form of the cubic at v = 0, 1/4, 1/2, 3/4; the positions may
  // differ from it in the last bits only, the sums being formed differently.
  constexpr double bezier_tolerance = 1e-12;
  // Four points at order 4 give the parameter range 0 to 1 with no knot inside it, so the curve
  // parameter is the Bernstein parameter v itself.
  const std::vector<point> control = {{0, 0, 0}, {1, 3, -2}, {3, 3, 5}, {4, 0, 1}};
  const std::vector<point> path = bspline(3, 4, control, 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const double v = i / 4.0;
    const double w = 1 - v;
    const double b[] = {w * w * w, 3 * v * w * w, 3 * v * v * w, v * v * v};
    point expected{};
    for (std::size_t k = 0; k < 4; ++k) {
      expected.x += b[k] * control[k].x;
      expected.y += b[k] * control[k].y;
      expected.z += b[k] * control[k].z;
    }
    const point& p = path[static_cast<std::size_t>(i)];
    EXPECT_NEAR(p.x, expected.x, bezier_tolerance);
    EXPECT_NEAR(p.y, expected.y, bezier_tolerance);
    EXPECT_NEAR(p.z, expected.z, bezier_tolerance);
  }
}

// The largest run the driver makes: 32767 control points, a closed path's 32768
// positions, and n + order beyond a 16-bit integer. Sampled positions are checked
// against the literal evaluation at the same accumulated parameter.
TEST(Bspline, LargestRunMatchesTheLiteralEvaluationWhereSampled) {
  const std::vector<point> control = zig_zag(max_control_points);
  const int n = last_index(control);
  const int num_output = max_control_points + 1;
  for (int order : {4, 7}) {
    SCOPED_TRACE(testing::Message() << "order=" << order);
    const std::vector<point> path = bspline(n, order, control, num_output);
    ASSERT_EQ(path.size(), static_cast<std::size_t>(num_output));
    const std::vector<int> u = knots(n, order);
    // The range is n - order + 2, so for order 4 the step is 32764 / 32767, a little under one
    // knot span per position.
    const double increment = static_cast<double>(n - order + 2) / (num_output - 1);
    double v = 0.0;
    for (int i = 0; i + 1 < num_output; ++i) {
      // The literal evaluation is costly, so it runs only at the eight multiples of 4099 in range
      // and at the last computed position.
      if (i % 4099 == 0 || i + 2 == num_output) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(
            same_bits(path[static_cast<std::size_t>(i)], compute_point(u, n, order, v, control)));
      }
      // Advanced on every pass, sampled or not: the repeated additions round as the walk in
      // bspline does, whereas i * increment could differ in the last bits.
      v = v + increment;
    }
    EXPECT_TRUE(same_bits(path.back(), control.back()));
  }
}

namespace {

// A coordinate of random magnitude from 1e-300 to 1e300, sometimes an exact
// zero of either sign or a small integer.
double random_coordinate(std::mt19937_64& random) {
  switch (random() % 8) {
    case 0:
      return 0.0;
    case 1:
      return -0.0;
    case 2:
      // The remainder is unsigned, so it is cast to int before 10 is taken off; otherwise values
      // below 10 would wrap around. The result runs from -10 to 10.
      return static_cast<double>(static_cast<int>(random() % 21) - 10);
    default:
      break;
  }
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  // About half the draws divide the exponent by 30, which keeps it within -10 to 10, so
  // coordinates of moderate size mix with extreme ones.
  const int e = random() % 2 == 0 ? exponent(random) : exponent(random) / 30;
  return mantissa(random) * std::pow(10.0, e);
}

// Control points as the point file reader delivers them; a closed path is one
// whose last point repeats the first, read back from its text.
std::vector<point> random_control(std::mt19937_64& random, int count, bool closed) {
  std::vector<point> points(static_cast<std::size_t>(count));
  for (point& p : points) {
    p = {random_coordinate(random), random_coordinate(random), random_coordinate(random)};
  }
  if (!closed) return points;
  points.back() = points.front();
  std::string text;
  char line[96];
  for (const point& p : points) {
    // Seventeen digits bring each double back unchanged when the text is read correctly rounded.
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    text += line;
  }
  std::optional<control_point_list> read = read_points(text, count_control_points(text));
  // An empty result fails the caller's size assertion, so a path that was not read as closed is
  // never compared by mistake.
  if (!read || !read->closed) return {};
  return read->points;
}

struct comparison_range {
  int min_t, max_t;
  int max_extra_points;  // control points beyond the order
  int max_positions;
  int trials;
};

}  // namespace

TEST(Bspline, MatchesTheLiteralEvaluationBitForBit) {
  const comparison_range ranges[] = {
      {1, 9, 30, 200, 150},  // degrees 0 to 8
      {13, 13, 4, 12, 6},    // and a few large ones, kept small for the literal recursion
      {16, 16, 3, 6, 4},
      {21, 21, 1, 3, 2},
  };
  std::mt19937_64 random(20240611);
  for (const comparison_range& range : ranges) {
    for (int trial = 0; trial < range.trials; ++trial) {
      // Both bounds are included: the first range gives 1 + (0 to 8), and where the bounds are
      // equal the remainder is 0 and the order is fixed.
      const int order = range.min_t + static_cast<int>(random() % (range.max_t - range.min_t + 1));
      const int extra = static_cast<int>(random() % (range.max_extra_points + 1));
      // The size condition leaves a closed path at least one point after one is taken off below,
      // which random_control needs to copy the first point onto the last.
      const bool closed = random() % 3 == 0 && order + extra >= 2;
      const int num_output = 1 + static_cast<int>(random() % range.max_positions);
      // A closed path gains one point, so it starts from one fewer.
      const std::vector<point> control =
          random_control(random, order + extra - (closed ? 1 : 0), closed);
      SCOPED_TRACE(testing::Message() << "order=" << order << " points=" << control.size()
                                      << " positions=" << num_output << (closed ? " closed" : ""));
      ASSERT_EQ(control.size(), static_cast<std::size_t>(order + extra));
      const int n = last_index(control);
      expect_same_positions(bspline(n, order, control, num_output),
                            bspline_literal(n, order, control, num_output));
    }
  }
}

TEST(Bspline, ReportsProgressWithoutChangingAPosition) {
  struct row {
    int count, order, num_output;
    bool within_positions;  // the table of one position is long enough to be reported on
  };
  const row rows[] = {{12, 4, 300, false}, {40, 40, 7, false}, {3000, 3000, 3, true}};
  for (const row& r : rows) {
    SCOPED_TRACE("order " + std::to_string(r.order));
    std::vector<point> control = zig_zag(r.count);
    struct report {
      int position;
      double fraction;
    };
    std::vector<report> reports;
    std::vector<point> with =
        bspline(last_index(control), r.order, control, r.num_output, [&](int i, double f) {
          reports.push_back({i, f});
        });
    expect_same_positions(with, bspline(last_index(control), r.order, control, r.num_output));

    // Every computed position (the last is a control point) is announced
    // once, in order, and what is told within it only grows.
    int starts = 0;
    bool within = false;
    for (std::size_t k = 0; k < reports.size(); ++k) {
      const report& now = reports[k];
      // A fraction of exactly 0 marks the start of a position, and counting the starts checks that
      // positions come as 0, 1, 2 and so on without gaps or repeats.
      if (now.fraction == 0.0) {
        EXPECT_EQ(now.position, starts++);
        continue;
      }
      within = true;
      // A report from within a position must follow that position's start, so it cannot be the
      // first; this also guards the k - 1 lookups below.
      ASSERT_GT(k, 0u);
      EXPECT_EQ(now.position, reports[k - 1].position);
      EXPECT_GT(now.fraction, reports[k - 1].fraction);
      EXPECT_LE(now.fraction, 1.0);
    }
    // The last position is copied from the control points, not computed, so 300 positions give 299
    // starts.
    EXPECT_EQ(starts, r.num_output - 1);
    EXPECT_EQ(within, r.within_positions);
  }
}
