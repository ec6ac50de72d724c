// The camera path's samplings checked against what they promise: equal
// arc-length steps (against closed-form lengths), exact ends, smooth easing,
// a seamless loop, and look points at an exact distance along the path.

#include "spline/camera_path.h"

#include "spline/arc_lookup.h"
#include "spline/arc_measure.h"
#include "spline/bspline.h"
#include "spline/curve.h"
#include "spline/testing/spline_testing.h"
#include "tests/scattered_points.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

// Accuracy promised for every position, as a fraction of the path's length.
constexpr double accuracy = path_accuracy;

// Control points on the x axis, unevenly spaced: a cubic through them runs
// along the axis at a varying speed, so its arc length is x itself.
const std::vector<point> uneven_line{{0, 0, 0}, {0.5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {20, 0, 0}};

// The quadratic Bezier curve (0,0,0), (1,2,0), (2,0,0): x = 2u, y = 4u(1-u),
// with speed 2 sqrt(1 + (2 - 4u)^2) and a closed-form arc length.
const std::vector<point> arch{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};

double arch_length_to(double u) {
  const auto f = [](double w) { return 0.5 * (w * std::sqrt(1 + w * w) + std::asinh(w)); };
  return 0.5 * (f(2.0) - f(2.0 - 4.0 * u));
}

// The arc length along the arch of a point on it.
double arch_length_at(const point& p) { return arch_length_to(p.x / 2.0); }

path_request request(int degree, int positions, path_sampling sampling, bool measure = false) {
  return {degree, positions, sampling, measure};
}

// The angle between the step into position i and the step out of it, on a
// loop of `frames` positions (the closing position excluded).
double turning_angle(const std::vector<point>& p, int frames, int i) {
  const point& before = p[static_cast<std::size_t>((i + frames - 1) % frames)];
  const point& here = p[static_cast<std::size_t>(i)];
  const point& after = p[static_cast<std::size_t>((i + 1) % frames)];
  const point in{here.x - before.x, here.y - before.y, here.z - before.z};
  const point out{after.x - here.x, after.y - here.y, after.z - here.z};
  const double dot = in.x * out.x + in.y * out.y + in.z * out.z;
  return std::acos(std::clamp(dot / (distance(here, before) * distance(after, here)), -1.0, 1.0));
}

// How much a cyclic sequence changes across the seam (from its last entry to
// its first), and at most between the neighbouring entries on either side.
struct seam_change {
  double at_seam;
  double elsewhere;
};

seam_change change_across_seam(const std::vector<double>& q) {
  constexpr std::size_t neighbours = 4;
  const std::size_t n = q.size();
  seam_change c{std::abs(q.front() - q.back()), 0.0};
  for (std::size_t i = 1; i <= neighbours; ++i) {
    c.elsewhere = std::max(c.elsewhere, std::abs(q[i] - q[i - 1]));
    c.elsewhere = std::max(c.elsewhere, std::abs(q[n - i] - q[n - i - 1]));
  }
  return c;
}

}  // namespace

// The same line with a point repeated three times: at degree 3 the curve
// stops dead there (its speed vanishes, a kink the quadrature must resolve).
const std::vector<point> line_with_stop{{0, 0, 0}, {4, 0, 0},  {8, 0, 0}, {8, 0, 0},
                                        {8, 0, 0}, {12, 0, 0}, {20, 0, 0}};

TEST(EvenSpacing, StraightPathStepsEqualAndEndsExact) {
  for (const std::vector<point>* control : {&uneven_line, &line_with_stop}) {
    for (int degree : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "points " << control->size() << " degree " << degree);
      camera_path path = make_camera_path(*control, false, request(degree, 101, {.even = true}));
      ASSERT_EQ(path.position.size(), 101u);
      EXPECT_EQ(path.position.front(), control->front());
      EXPECT_EQ(path.position.back(), control->back());
      for (std::size_t i = 0; i < path.position.size(); ++i) {
        EXPECT_NEAR(path.position[i].x, 20.0 * static_cast<double>(i) / 100.0, accuracy * 20.0);
      }
    }
  }
}

TEST(EvenSpacing, CurvedPathPositionsAtExactArcLengths) {
  const double whole = arch_length_to(1.0);
  for (int positions : {2, 3, 10, 1000}) {
    SCOPED_TRACE(positions);
    camera_path path = make_camera_path(arch, false, request(2, positions, {.even = true}));
    for (std::size_t i = 0; i < path.position.size(); ++i) {
      const double wanted = whole * static_cast<double>(i) / (positions - 1);
      ASSERT_NEAR(arch_length_at(path.position[i]), wanted, accuracy * whole) << i;
      // The point is on the curve, not only at the right x.
      const double u = path.position[i].x / 2.0;
      ASSERT_NEAR(path.position[i].y, 4.0 * u * (1.0 - u), accuracy * whole) << i;
    }
  }
}

// Paths whose exact arc-length positions are known in closed form.
TEST(EvenSpacing, PositionsAtExactArcLengthsWhereTheSpeedVanishesOrTheScaleIsExtreme) {
  struct exact_case {
    const char* what;
    std::vector<point> control;
    int degree;
    double length;  // of the whole path
    // The x of the point at arc-length fraction f (y and z stay 0).
    double (*x_at)(double f, double length);
  };
  const auto along_x = [](double f, double whole) { return f * whole; };
  // Out to x = 5 and back within one knot span: the speed has a kink at the turn.
  const auto there_and_back = [](double f, double whole) {
    return f <= 0.5 ? f * whole : (1.0 - f) * whole;
  };
  const std::vector<exact_case> cases{
      {"reversing inside a knot span", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 2, 10.0, there_and_back},
      {"reversing inside a cubic span",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}},
       3,
       15.0,
       there_and_back},
      // Squares of these coordinates overflow a double.
      {"coordinates near 1e155", {{0, 0, 0}, {1e155, 0, 0}}, 1, 1e155, along_x},
      {"coordinates near the double limit", {{0, 0, 0}, {1.7e308, 0, 0}}, 1, 1.7e308, along_x},
      {"coordinates near the smallest normal", {{0, 0, 0}, {1e-300, 0, 0}}, 1, 1e-300, along_x},
      // A turn 1e155 times smaller than the path, in its first knot span.
      {"a detail far below the path's scale",
       {{0, 0, 0}, {1.7, 0, 0}, {-1.4, 0, 0}, {3.7e155, 0, 0}},
       2,
       3.7e155,
       along_x},
  };
  for (const exact_case& c : cases) {
    SCOPED_TRACE(c.what);
    const int positions = 9;
    camera_path path =
        make_camera_path(c.control, false, request(c.degree, positions, {.even = true}));
    ASSERT_TRUE(path_in_range(path));
    ASSERT_EQ(path.position.size(), static_cast<std::size_t>(positions));
    for (int i = 0; i < positions; ++i) {
      const double f = static_cast<double>(i) / (positions - 1);
      const point& p = path.position[static_cast<std::size_t>(i)];
      EXPECT_NEAR(p.x, c.x_at(f, c.length), accuracy * c.length) << i;
      EXPECT_EQ(p.y, 0.0) << i;
    }
  }
}

// Eleven points at the origin and one 2.2e109 out along x, round a loop of
// degree 7: where the far point's weight fades in and out, pieces of the
// measured curve are so short that the reciprocal of a part of one overflows.
TEST(EvenSpacing, ALoopThroughOneFarPointKeepsEveryPositionAndLookPointOnTheAxis) {
  const double far = 0x1.2ec9cb19412a9p+363;
  std::vector<point> control(12, point{0, 0, 0});
  control[5] = {far, 0, 0};
  const int positions = 11;
  camera_path path = make_camera_path(
      control, true, {7, positions, {.even = true, .loop = true}, true, true, 1.0});
  ASSERT_TRUE(path_in_range(path));
  ASSERT_EQ(path.ahead.size(), path.position.size());
  ASSERT_EQ(path.parameter.size(), path.position.size());
  const bspline_curve& curve = path.measured.curve;
  for (std::size_t i = 0; i < path.position.size(); ++i) {
    EXPECT_GE(path.parameter[i], curve.begin) << i;
    EXPECT_LE(path.parameter[i], curve.end) << i;
    for (const point& p : {path.position[i], path.ahead[i]}) {
      EXPECT_GE(p.x, 0.0) << i;
      EXPECT_LE(p.x, far) << i;
      EXPECT_EQ(p.y, 0.0) << i;
      EXPECT_EQ(p.z, 0.0) << i;
    }
  }
}

TEST(EvenSpacing, PathLongerThanTheLargestDoubleIsOutOfRange) {
  const std::vector<point> control{{1.7e308, 0, 0}, {-1.7e308, 0, 0}, {1.7e308, 0, 0}};
  for (bool even : {false, true}) {
    SCOPED_TRACE(even);
    camera_path path = make_camera_path(control, false, request(1, 5, {.even = even}, true));
    EXPECT_FALSE(path_in_range(path));
  }
}

// The length from `from` to `to` of the curve whose derivative is `speed`,
// measured independently: 8-point Gauss-Legendre on the derivative by de
// Boor's algorithm, over 64 parts of every unit of parameter.
double independent_length(const bspline_curve& speed, double from, double to) {
  // Split at the knots, where the speed may have a kink.
  std::vector<double> ends{from};
  for (double k : speed.knots) {
    if (k > from && k < to && k != ends.back()) ends.push_back(k);
  }
  ends.push_back(to);
  constexpr double nodes[] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                              0.9602898564975362};
  constexpr double weights[] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
  double sum = 0.0;
  for (std::size_t e = 1; e < ends.size(); ++e) {
    const int parts = 64 * static_cast<int>(std::ceil(ends[e] - ends[e - 1]));
    for (int k = 0; k < parts; ++k) {
      const double a = ends[e - 1] + (ends[e] - ends[e - 1]) * k / parts;
      const double b = ends[e - 1] + (ends[e] - ends[e - 1]) * (k + 1) / parts;
      for (int j = 0; j < 4; ++j) {
        for (double sign : {-1.0, 1.0}) {
          const double u = 0.5 * (a + b) + sign * 0.5 * (b - a) * nodes[j];
          sum += 0.5 * (b - a) * weights[j] * length(curve_point(speed, u));
        }
      }
    }
  }
  return sum;
}

// The same stretch of curve measured at the start of a short curve and far
// along a long one, where the parameter nears 32765 and a double's spacing is
// 4096 times that near 8: its interior spans are the same polynomials,
// shifted, and take about as many pieces (rounding may tip a piece's
// decision either way; sampling placed in the curve's parameter took 75% more).
TEST(Measure, ASpanIsMeasuredAlikeWhereverItLiesAlongTheCurve) {
  const int degree = 3;
  const std::vector<point> all = scattered_points(32767, 5);
  const std::vector<point> last(all.end() - 80, all.end());
  const measured_curve whole = measure_curve(clamped_curve(all, degree + 1));
  const measured_curve part = measure_curve(clamped_curve(last, degree + 1));
  // Clamped uniform knots are whole numbers: the part's span [k, k + 1] is
  // the whole's [k + shift, k + 1 + shift], away from the part's clamped ends.
  const double shift = whole.curve.end - part.curve.end;
  const auto pieces_in = [](const measured_curve& m, double from, double to) {
    return std::count_if(m.pieces.begin(), m.pieces.end(),
                         [&](const speed_piece& q) { return q.begin >= from && q.begin < to; });
  };
  const double from = degree;
  const double to = part.curve.end - degree;
  const auto in_part = pieces_in(part, from, to);
  const auto in_whole = pieces_in(whole, from + shift, to + shift);
  ASSERT_GT(in_part, to - from);  // the stretch is not measured in a piece a span
  EXPECT_NEAR(static_cast<double>(in_whole), static_cast<double>(in_part), 0.1 * in_part);
}

// Points scattered at random, at degrees where the curve winds tightly and its
// speed is the sum of many large terms: the steps between positions are equal
// when measured independently.
TEST(EvenSpacing, HighDegreeStepsEqualByAnIndependentMeasure) {
  const std::vector<point> scattered = scattered_points(120, 7);
  for (int degree : {40, 90}) {
    SCOPED_TRACE(degree);
    const int positions = 5;
    camera_path path =
        make_camera_path(scattered, false, request(degree, positions, {.even = true}));
    const bspline_curve curve = clamped_curve(scattered, degree + 1);
    const bspline_curve speed = derivative_curve(curve);
    const double whole = independent_length(speed, curve.begin, curve.end);
    EXPECT_NEAR(total_length(path.measured), whole, accuracy * whole);
    // The length to each position's parameter, measured independently, and
    // the position itself on the curve at that parameter.
    for (int i = 1; i + 1 < positions; ++i) {
      const double u = parameter_at(path.measured, whole * i / (positions - 1));
      EXPECT_NEAR(independent_length(speed, curve.begin, u), whole * i / (positions - 1),
                  accuracy * whole)
          << i;
      const point on_curve = curve_point(curve, u);
      EXPECT_NEAR(distance(on_curve, path.position[static_cast<std::size_t>(i)]), 0.0,
                  accuracy * whole)
          << i;
    }
  }
}

// At a low degree many positions share each piece of the measured curve and
// each lookup steps on from the one before: every position, eased or not, is
// at its length by an independent measure, and on the curve at its parameter.
TEST(EvenSpacing, DenseLowDegreePositionsAtTheirLengthsByAnIndependentMeasure) {
  const std::vector<point> scattered = scattered_points(40, 11);
  for (int degree : {1, 2, 3, 5}) {
    for (int ease : {0, 200}) {
      SCOPED_TRACE(testing::Message() << "degree " << degree << " ease " << ease);
      const int positions = 2001;
      camera_path path = make_camera_path(
          scattered, false, {degree, positions, {.even = true, .ease_frames = ease}, false, true});
      const bspline_curve curve = clamped_curve(scattered, degree + 1);
      const bspline_curve speed = derivative_curve(curve);
      ASSERT_EQ(path.parameter.size(), static_cast<std::size_t>(positions));
      const double whole = independent_length(speed, curve.begin, curve.end);
      const std::vector<double> f = travel_fractions(positions, ease);
      double so_far = 0.0;
      for (int i = 1; i < positions; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_LE(path.parameter[k - 1], path.parameter[k]) << i;
        so_far += independent_length(speed, path.parameter[k - 1], path.parameter[k]);
        ASSERT_NEAR(so_far, f[k] * whole, accuracy * whole) << i;
        ASSERT_NEAR(distance(curve_point(curve, path.parameter[k]), path.position[k]), 0.0,
                    accuracy * whole)
            << i;
      }
    }
  }
}

TEST(EvenSpacing, DefaultSamplingIsTheParameterSampling) {
  const std::vector<point> control{{0, 0, 0}, {1, 5, 2}, {4, 4, 1}, {6, -1, 3}, {9, 2, 0}};
  for (bool measure : {false, true}) {
    camera_path path = make_camera_path(control, false, request(3, 37, {}, measure));
    EXPECT_EQ(path.position, bspline(4, 4, control, 37));
  }
}

TEST(EvenSpacing, PathOfNoLengthFallsBackToParameterSampling) {
  const std::vector<point> still(5, point{1, 2, 3});
  camera_path path = make_camera_path(still, false, request(3, 4, {.even = true}));
  EXPECT_EQ(path.position, bspline(4, 4, still, 4));
}

TEST(Ease, StepsRampSmoothlyAndCruise) {
  struct ease_case {
    int positions;
    int ease;
  };
  for (ease_case c : {ease_case{12, 5}, ease_case{101, 10}, ease_case{1001, 300}}) {
    SCOPED_TRACE(c.ease);
    std::vector<double> f = travel_fractions(c.positions, c.ease);
    const int steps = c.positions - 1;
    EXPECT_EQ(f.front(), 0.0);
    EXPECT_EQ(f.back(), 1.0);
    std::vector<double> step;
    for (int i = 0; i < steps; ++i) step.push_back(f[i + 1] - f[i]);
    const double cruise = 1.0 / (steps - c.ease);
    for (int i = 0; i < steps; ++i) {
      if (i + 1 < c.ease) {
        EXPECT_LT(step[i], step[i + 1]) << "grows " << i;
      }
      if (i >= c.ease && i < steps - c.ease) {
        EXPECT_NEAR(step[i], cruise, 1e-12) << "cruises " << i;
      }
      EXPECT_NEAR(step[i], step[steps - 1 - i], 1e-12) << "mirrored " << i;
    }
    // No kink: the change of step (the acceleration) itself changes by at
    // most the ramp's jerk, 6 / N^2 of the cruising step, also where a ramp
    // meets the cruise. A linear ramp would jump by 1 / N there.
    for (int i = 0; i + 2 < steps; ++i) {
      const double jerk = (step[i + 2] - step[i + 1]) - (step[i + 1] - step[i]);
      EXPECT_LE(std::abs(jerk), 6.0 * cruise / (c.ease * c.ease) * 1.01) << i;
    }
  }
}

TEST(Ease, PositionsAtTheEasedArcLengths) {
  const double whole = arch_length_to(1.0);
  camera_path path =
      make_camera_path(arch, false, request(2, 60, {.even = true, .ease_frames = 20}));
  std::vector<double> f = travel_fractions(60, 20);
  EXPECT_EQ(path.position.front(), arch.front());
  EXPECT_EQ(path.position.back(), arch.back());
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_NEAR(arch_length_at(path.position[i]), f[i] * whole, accuracy * whole) << i;
  }
}

// A closed path as the point reader leaves it: the distinct points, the
// mirrored second point, the first again.
std::vector<point> closed_as_read(std::vector<point> distinct) {
  const point first = distinct[0];
  const point second = distinct[1];
  distinct.push_back({first.x - (second.x - first.x), first.y - (second.y - first.y),
                      first.z - (second.z - first.z)});
  distinct.push_back(first);
  return distinct;
}

const std::vector<point> lopsided_ring{{0, 0, 0}, {8, -1, 1}, {12, 6, 2}, {5, 11, 0}, {-3, 7, -1}};

struct seam_measures {
  seam_change steps;
  seam_change turns;
};

seam_measures seam_of(const camera_path& path, int frames) {
  std::vector<double> step, angle;
  for (int i = 0; i < frames; ++i) {
    step.push_back(distance(path.position[i], path.position[i + 1]));
    angle.push_back(turning_angle(path.position, frames, i));
  }
  return {change_across_seam(step), change_across_seam(angle)};
}

TEST(Loop, NoSeamInStepOrTurn) {
  // Degree 3 and up: curvature is continuous at every knot, the seam included.
  const int frames = 240;
  std::vector<point> control = closed_as_read(lopsided_ring);
  for (int degree : {3, 4, 5}) {
    for (bool even : {false, true}) {
      SCOPED_TRACE(testing::Message() << "degree " << degree << " even " << even);
      camera_path path = make_camera_path(
          control, true, request(degree, frames + 1, {.even = even, .loop = true}));
      ASSERT_EQ(path.position.size(), static_cast<std::size_t>(frames + 1));
      EXPECT_TRUE(path.closed);
      EXPECT_EQ(path.position.back(), path.position.front());
      seam_measures seam = seam_of(path, frames);
      EXPECT_LE(seam.steps.at_seam, 1.5 * seam.steps.elsewhere + 1e-9);
      EXPECT_LE(seam.turns.at_seam, 1.5 * seam.turns.elsewhere + 1e-9);
      if (even) {
        // Equal arc-length steps: the chords differ only by their curvature term.
        const double first = distance(path.position[0], path.position[1]);
        const double across = distance(path.position[frames - 1], path.position[frames]);
        EXPECT_NEAR(across, first, 1e-5 * first);
      }
    }
  }
}

TEST(Loop, ParameterLoopGoesOnceAroundThroughTheSameCurve) {
  std::vector<point> control = closed_as_read(lopsided_ring);
  camera_path by_parameter = make_camera_path(control, true, request(3, 6, {.loop = true}));
  camera_path by_length =
      make_camera_path(control, true, request(3, 6, {.even = true, .loop = true}));
  EXPECT_EQ(by_parameter.control_points, lopsided_ring);
  EXPECT_EQ(by_parameter.position.back(), by_parameter.position.front());
  // Both start where the periodic curve starts, away from any control point.
  EXPECT_NEAR(distance(by_parameter.position.front(), by_length.position.front()), 0.0, 1e-12);
  EXPECT_GT(distance(by_parameter.position.front(), lopsided_ring.front()), 0.5);
}

TEST(PointAlong, StraightPathExactlyAheadAndOnPastTheEnd) {
  camera_path path = make_camera_path(uneven_line, false, request(3, 21, {}, true));
  for (double ahead : {0.25, 3.0, 40.0}) {
    SCOPED_TRACE(ahead);
    for (std::size_t i = 0; i < path.position.size(); ++i) {
      const point look = point_along(path, path.distance[i] + ahead);
      EXPECT_NEAR(distance(look, path.position[i]), ahead, accuracy * 20.0) << i;
      EXPECT_NEAR(look.x, path.position[i].x + ahead, accuracy * 20.0) << i;
      EXPECT_EQ(look.y, 0.0);
    }
  }
}

TEST(PointAlong, CurvedPathLookPointOnThePathAtTheDistance) {
  const double whole = arch_length_to(1.0);
  for (bool even : {false, true}) {
    SCOPED_TRACE(even);
    camera_path path = make_camera_path(arch, false, request(2, 30, {.even = even}, true));
    for (std::size_t i = 0; i + 10 < path.position.size(); ++i) {
      const double ahead = 0.3;
      const point look = point_along(path, path.distance[i] + ahead);
      if (path.distance[i] + ahead > whole) break;
      EXPECT_NEAR(arch_length_at(look) - arch_length_at(path.position[i]), ahead, accuracy * whole)
          << i;
      const double u = look.x / 2.0;
      EXPECT_NEAR(look.y, 4.0 * u * (1.0 - u), accuracy * whole) << i;
    }
  }
}

// Look points past the end of an open path and round a closed one.
TEST(PointAlong, PastTheEndAlongTheLastMoveAndRoundAClosedPath) {
  // Standing still at its end (the last point three times): the derivative
  // vanishes there, and the look point goes on along the last move.
  const std::vector<point> stops_at_end{{0, 0, 0}, {4, 0, 0}, {8, 3, 0}, {8, 3, 0}, {8, 3, 0}};
  struct past_case {
    const char* what;
    std::vector<point> control;
    int degree;
    int positions;
    bool even;
  };
  const std::vector<past_case> cases{
      {"standing still at the end, by parameter", stops_at_end, 3, 11, false},
      {"standing still at the end, by length", stops_at_end, 3, 11, true},
      {"standing still at the end, degree 1", stops_at_end, 1, 11, true},
      {"one position", uneven_line, 3, 1, true},
  };
  for (const past_case& c : cases) {
    SCOPED_TRACE(c.what);
    const double ahead = 2.0;
    camera_path path = make_camera_path(
        c.control, false, {c.degree, c.positions, {.even = c.even}, true, false, ahead});
    ASSERT_EQ(path.ahead.size(), static_cast<std::size_t>(c.positions));
    // The last move: from the last point that differs from the end to the end.
    const point end = c.control.back();
    auto before = c.control.rbegin();
    while (*before == end) ++before;
    const double move = distance(end, *before);
    const point last_move{(end.x - before->x) / move, (end.y - before->y) / move, 0.0};
    const point& look = path.ahead.back();
    EXPECT_EQ(path.position.back(), end);
    EXPECT_NEAR(look.x, end.x + ahead * last_move.x, 1e-6);
    EXPECT_NEAR(look.y, end.y + ahead * last_move.y, 1e-6);
    EXPECT_NEAR(distance(look, point_along(path, path.distance.back() + ahead)), 0.0, 1e-6);
  }
}

TEST(PointAlong, ClosedPathWraps) {
  camera_path path = make_camera_path(closed_as_read(lopsided_ring), true,
                                      request(3, 101, {.even = true, .loop = true}, true));
  const double whole = total_length(path.measured);
  // A whole lap and a quarter ahead of frame 10 is where frame 35 stands.
  const point look = point_along(path, path.distance[10] + 1.25 * whole);
  EXPECT_NEAR(distance(look, path.position[35]), 0.0, accuracy * whole);

  // A closed path that is no loop wraps too: past its closing position the
  // look point is back near the start, on the path.
  camera_path closed =
      make_camera_path(closed_as_read(lopsided_ring), true, request(3, 101, {.even = true}, true));
  const double lap = total_length(closed.measured);
  for (std::size_t i : {0u, 50u, 90u}) {
    SCOPED_TRACE(i);
    const point wrapped = point_along(closed, closed.distance[i] + lap);
    EXPECT_NEAR(distance(wrapped, closed.position[i]), 0.0, accuracy * lap);
  }
  EXPECT_NEAR(distance(point_along(closed, closed.distance[90] + 0.2 * lap), closed.position[10]),
              0.0, accuracy * lap);
}

TEST(Parameters, EachPositionIsTheCurvesPointAtItsParameter) {
  const std::vector<point> closed{{0, 0, 0}, {4, 1, 0},  {6, 3, 2},
                                  {2, 5, 1}, {-2, 0, 0}, {0, 0, 0}};
  struct sampling_case {
    const char* name;
    const std::vector<point>& control;
    bool closed;
    path_sampling sampling;
  };
  // The closed control points as the point reader leaves them: the mirrored
  // second point inserted before the closing one.
  std::vector<point> read_closed = closed;
  read_closed.insert(read_closed.end() - 1, {-4, -1, 0});
  const std::vector<sampling_case> cases{
      {"by parameter", arch, false, {}},
      {"evenly spaced", arch, false, {true, 0, false}},
      {"eased", uneven_line, false, {true, 3, false}},
      {"closed", read_closed, true, {}},
      {"loop", read_closed, true, {false, 0, true}},
  };
  for (const sampling_case& c : cases) {
    SCOPED_TRACE(c.name);
    path_request asked = request(2, 25, c.sampling);
    const camera_path plain = make_camera_path(c.control, c.closed, asked);
    asked.parameters = true;
    const camera_path path = make_camera_path(c.control, c.closed, asked);
    EXPECT_EQ(path.position, plain.position);
    ASSERT_EQ(path.parameter.size(), path.position.size());
    for (std::size_t i = 0; i < path.position.size(); ++i) {
      EXPECT_LT(distance(curve_point(path.measured.curve, path.parameter[i]), path.position[i]),
                1e-12);
    }
  }
}

namespace {

// Points with sharp turns and uneven gaps, open.
const std::vector<point> courtyard{{8, 6, -24}, {2, 4, -18}, {-3, 2, -13}, {-3, 2, -6},
                                   {0, 3, 6},   {6, 3.5, 7}, {9, 4, 1},    {7, 5, -7}};

// The same, closed as the point reader leaves it: the second point mirrored
// through the first inserted before the repeated first.
std::vector<point> closed_courtyard() {
  std::vector<point> c = courtyard;
  const point first = c.front();
  c.push_back(first - (c[1] - first));
  c.push_back(first);
  return c;
}

double path_length(const camera_path& p) { return total_length(p.measured); }

}  // namespace

TEST(Authored, KeyedPointsReachedAtTheirFrames) {
  struct row {
    const char* what;
    bool closed, loop;
    std::vector<point> control;
  };
  const row rows[] = {{"open", false, false, courtyard},
                      {"closed", true, false, closed_courtyard()},
                      {"loop", true, true, closed_courtyard()}};
  // Every point of the file but the first keyed, two at fractional frames,
  // unevenly: long ways in few frames beside short ways in many.
  const double frames[] = {1, 4, 5.5, 30, 31, 60, 61.25, 90};
  const int positions = 120;
  for (const row& r : rows) {
    for (bool through : {true, false}) {
      for (int degree : {1, 2, 3, 5}) {
        SCOPED_TRACE(testing::Message()
                     << r.what << (through ? " through" : " greville") << " degree " << degree);
        path_authoring a{through, {}, {}};
        for (std::size_t i = 1; i < courtyard.size(); ++i) a.keys.push_back({i, frames[i]});
        camera_path p = make_authored_path(r.control, r.closed,
                                           request(degree, positions, {.loop = r.loop}), a);
        ASSERT_EQ(p.position.size(), static_cast<std::size_t>(positions));
        ASSERT_EQ(p.key_positions.size(), courtyard.size() - 1);
        const double tolerance = accuracy * path_length(p);
        for (std::size_t i = 1; i < courtyard.size(); ++i) {
          SCOPED_TRACE(i);
          if (through) {
            EXPECT_EQ(p.key_positions[i - 1], courtyard[i]);
          }
          if (frames[i] != std::floor(frames[i])) continue;
          const std::size_t at = static_cast<std::size_t>(frames[i]) - 1;
          // The way there, measured: the path's point at the frame's distance.
          EXPECT_LT(distance(point_along(p, p.distance[at]), p.key_positions[i - 1]), tolerance);
          if (through) {
            EXPECT_EQ(p.position[at], courtyard[i]);
          }
        }
        // A loop by Greville positions starts at its first point's.
        if (through || !r.loop) {
          EXPECT_EQ(p.position.front(), courtyard.front());
        }
        for (std::size_t i = 1; i < p.travel.size(); ++i) ASSERT_GE(p.travel[i], p.travel[i - 1]);
        if (r.closed) {
          EXPECT_EQ(p.position.back(), p.position.front());
        }
      }
    }
  }
}

// A first point keyed after frame 1 holds the camera on it until its key,
// exactly: the curve's start is at length 0, however its length rounds.
TEST(Authored, AFirstPointKeyedLaterHoldsTheCameraOnIt) {
  for (bool through : {true, false}) {
    for (int degree : {1, 2, 3, 5}) {
      SCOPED_TRACE(testing::Message()
                   << (through ? "through" : "greville") << " degree " << degree);
      path_authoring a{through, {}, {}};
      a.keys.push_back({0, 5.0});
      camera_path p = make_authored_path(courtyard, false, request(degree, 40, {}), a);
      ASSERT_EQ(p.position.size(), 40u);
      for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(p.position[i], courtyard.front()) << i;
      EXPECT_EQ(p.position.back(), courtyard.back());
    }
  }
}

TEST(Authored, ThroughLoopSeamless) {
  for (int degree : {2, 3, 4}) {
    SCOPED_TRACE(degree);
    const int frames = 400;
    camera_path p = make_authored_path(closed_courtyard(), true,
                                       request(degree, frames + 1, {.even = true, .loop = true}),
                                       {true, {}, {}});
    ASSERT_EQ(p.position.back(), p.position.front());
    EXPECT_EQ(p.position.front(), courtyard.front());
    std::vector<double> turning;
    for (int i = 0; i < frames; ++i) turning.push_back(turning_angle(p.position, frames, i));
    // Direction: the turn at the seam is like the turns beside it.
    const seam_change c = change_across_seam(turning);
    EXPECT_LT(c.at_seam, 3.0 * c.elsewhere + 1e-9);
    EXPECT_LT(turning.front(), 2.0 * std::max(turning[1], turning.back()) + 1e-9);
  }
}

TEST(Authored, ClosedThroughWithoutLoopLeavesOutTheInsertedPoint) {
  const std::vector<point> control = closed_courtyard();
  camera_path p =
      make_authored_path(control, true, request(3, 201, {.even = true}), {true, {}, {}});
  ASSERT_EQ(p.control_points.size(), courtyard.size() + 1);
  EXPECT_EQ(p.control_points.back(), courtyard.front());
  EXPECT_EQ(p.position.front(), courtyard.front());
  EXPECT_EQ(p.position.back(), courtyard.front());
  // The inserted point lies off the path: nearer to no position than a step.
  const point inserted = control[control.size() - 2];
  double nearest = 1e300;
  for (const point& q : p.position) nearest = std::min(nearest, distance(q, inserted));
  EXPECT_GT(nearest, 1.0);
}

TEST(Authored, DegreeOneThroughIsTodaysPolyline) {
  camera_path through =
      make_authored_path(courtyard, false, request(1, 97, {.even = true}), {true, {}, {}});
  camera_path today = make_camera_path(courtyard, false, request(1, 97, {.even = true}));
  ASSERT_EQ(through.position.size(), today.position.size());
  const double tolerance = accuracy * total_length(today.measured);
  for (std::size_t i = 0; i < today.position.size(); ++i) {
    EXPECT_LT(distance(through.position[i], today.position[i]), tolerance) << i;
  }
}

TEST(Authored, WithNothingAuthoredItIsTheDefaultPath) {
  camera_path authored = make_authored_path(courtyard, false, request(3, 50, {}), {});
  EXPECT_EQ(authored.position, bspline(7, 4, courtyard, 50));
}

TEST(Authored, TravelFractionsPlaceTheTarget) {
  const std::vector<double> travel{0.0, 0.1, 0.15, 0.5, 1.0};
  camera_path p = make_authored_path(uneven_line, false, request(3, 5, {}), {false, {}, travel});
  for (std::size_t i = 0; i < travel.size(); ++i) {
    EXPECT_NEAR(p.position[i].x, 20.0 * travel[i], accuracy * 20.0) << i;
  }
}

TEST(Authored, EachPositionIsTheCurvesPointAtItsParameter) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed);
    path_request asked = request(3, 60, {});
    asked.parameters = true;
    path_authoring a{true, {}, {}};
    if (keyed) a.keys = {{2, 20}, {5, 41}};
    const camera_path path = make_authored_path(courtyard, false, asked, a);
    ASSERT_EQ(path.parameter.size(), path.position.size());
    const double tolerance = accuracy * total_length(path.measured);
    for (std::size_t i = 0; i < path.position.size(); ++i) {
      EXPECT_LT(distance(curve_point(path.measured.curve, path.parameter[i]), path.position[i]),
                tolerance)
          << i;
    }
  }
}
