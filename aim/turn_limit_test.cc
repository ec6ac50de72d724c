#include "aim/turn_limit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// A curve as a fine polyline with the length to each of its points, looked
// up along its length.
struct polyline {
  std::vector<point> points;
  std::vector<double> lengths;

  double whole() const { return lengths.back(); }

  point at(double s) const {
    const auto upper = std::upper_bound(lengths.begin(), lengths.end(), s);
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(upper - lengths.begin()),
                                                  1, lengths.size() - 1);
    const double span = lengths[i] - lengths[i - 1];
    const double x = std::clamp((s - lengths[i - 1]) / span, 0.0, 1.0);
    return points[i - 1] + x * (points[i] - points[i - 1]);
  }

  points_at_ways lookup() const {
    return [this](std::span<const double> ways) {
      std::vector<point> out;
      for (double s : ways) out.push_back(at(s));
      return out;
    };
  }
};

template <typename curve_of>
polyline sampled(curve_of curve, int pieces = 200000) {
  polyline p;
  for (int i = 0; i <= pieces; ++i) {
    p.points.push_back(curve(static_cast<double>(i) / pieces));
    p.lengths.push_back(i == 0 ? 0.0
                               : p.lengths.back() + distance(p.points[i - 1], p.points.back()));
  }
  return p;
}

// Straight for 40, a half turn of radius `radius`, straight back for 40.
polyline hairpin(double radius) {
  const double straight = 40.0;
  const double bend = pi * radius;
  const double whole = 2.0 * straight + bend;
  return sampled([=](double t) {
    const double s = t * whole;
    if (s < straight) return point{s, 0.0, 0.0};
    if (s < straight + bend) {
      const double a = (s - straight) / radius;
      return point{straight + radius * std::sin(a), 0.0, radius * (1.0 - std::cos(a))};
    }
    return point{straight - (s - straight - bend), 0.0, 2.0 * radius};
  });
}

// An S-curve with short and long legs: gentle sweeps and one near-corner.
polyline uneven_legs() {
  return sampled([](double t) {
    const double x = 100.0 * t;
    return point{x, 0.0, 20.0 * std::sin(t * 2.0 * pi) + 8.0 * std::tanh((t - 0.7) * 400.0)};
  });
}

std::vector<double> even_way(double whole, int positions) {
  std::vector<double> way;
  for (int i = 0; i < positions; ++i) way.push_back(whole * i / (positions - 1));
  way.back() = whole;
  return way;
}

struct limit_case {
  const char* name;
  polyline curve;
  double limit;
};

TEST(TurnLimit, HoldsEveryFrameToTheLimitKeepingTheEndsTheCountAndTheCurve) {
  const limit_case cases[] = {
      {"tight hairpin, 5 degrees", hairpin(1.0), 5.0},
      {"wide hairpin, 2 degrees", hairpin(8.0), 2.0},
      {"uneven legs, 30 degrees", uneven_legs(), 30.0},
      {"uneven legs, 4 degrees", uneven_legs(), 4.0},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> way = even_way(c.curve.whole(), 240);
    ASSERT_GT(largest_chord_turn(c.curve.lookup()(way)), c.limit);  // the limit bites
    const limited_timing timed = limit_turns(way, c.curve.whole(), c.limit, c.curve.lookup());
    ASSERT_EQ(timed.way.size(), way.size());
    EXPECT_EQ(timed.way.front(), 0.0);
    EXPECT_EQ(timed.way.back(), c.curve.whole());
    EXPECT_TRUE(std::is_sorted(timed.way.begin(), timed.way.end()));
    EXPECT_LE(largest_chord_turn(c.curve.lookup()(timed.way)), c.limit + 1e-9);
  }
}

TEST(TurnLimit, KeepsAConstantSpeedWhereItDoesNotBiteAndChangesSpeedGently) {
  const polyline curve = hairpin(2.0);
  const std::vector<double> way = even_way(curve.whole(), 240);
  const limited_timing timed = limit_turns(way, curve.whole(), 6.0, curve.lookup());
  ASSERT_EQ(timed.way.size(), way.size());
  std::vector<double> steps;
  for (std::size_t k = 1; k < timed.way.size(); ++k)
    steps.push_back(timed.way[k] - timed.way[k - 1]);
  // Well before the bend (the first 40 units), the steps are all alike, and
  // longer than before: the time taken in the bend is made up there.
  const double cruise = steps[5];
  EXPECT_GT(cruise, way[1] - way[0]);
  for (std::size_t k = 0; k < steps.size() && timed.way[k + 1] < 30.0; ++k) {
    EXPECT_NEAR(steps[k], cruise, 1e-9 * cruise) << k;
  }
  // The speed slows into the bend without a jump: no step differs from the
  // one before by more than a few percent of the cruising step.
  const double slowest = *std::min_element(steps.begin(), steps.end());
  EXPECT_LT(slowest, 0.75 * cruise);
  for (std::size_t k = 1; k < steps.size(); ++k) {
    EXPECT_LT(std::abs(steps[k] - steps[k - 1]), 0.05 * cruise) << k;
  }
}

TEST(TurnLimit, RefusesTooFewFramesForTheTurnsAndLeavesAStraightLineAlone) {
  const polyline curve = hairpin(1.0);
  const std::vector<double> way = even_way(curve.whole(), 20);
  const limited_timing refused = limit_turns(way, curve.whole(), 5.0, curve.lookup());
  EXPECT_TRUE(refused.way.empty());
  EXPECT_NEAR(refused.total_degrees, 180.0, 1e-6);
  const polyline line = sampled([](double t) { return point{3.0 * t, 4.0 * t, 0.0}; }, 10);
  const std::vector<double> line_way = even_way(line.whole(), 50);
  const limited_timing straight = limit_turns(line_way, line.whole(), 1.0, line.lookup());
  ASSERT_EQ(straight.way.size(), line_way.size());
  EXPECT_LT(straight.total_degrees, 1e-6);  // the polyline's rounding
  for (std::size_t k = 0; k < line_way.size(); ++k) {
    EXPECT_NEAR(straight.way[k], line_way[k], 1e-12 * line.whole());
  }
}

}  // namespace
