#include "aim/steady.h"

#include "aim/turn_limit.h"

#include "common/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// The views of frames along a level path that heads at `heading(i)` radians
// in frame i, growing a little longer frame by frame.
template <typename heading_of>
std::vector<point> level_views(std::size_t n, heading_of heading) {
  std::vector<point> views;
  for (std::size_t i = 0; i < n; ++i) {
    const double h = heading(static_cast<double>(i));
    views.push_back({(2.0 + 0.01 * static_cast<double>(i)) * std::cos(h), 0.0,
                     (2.0 + 0.01 * static_cast<double>(i)) * std::sin(h)});
  }
  return views;
}

// A hairpin: straight, then a half turn over `turn_frames` frames, then
// straight back.
std::vector<point> hairpin_views(std::size_t n, double turn_frames) {
  const double middle = 0.5 * static_cast<double>(n);
  return level_views(n, [&](double i) {
    const double x = std::clamp((i - middle) / turn_frames + 0.5, 0.0, 1.0);
    return pi * x;
  });
}

double largest_turn(const std::vector<point>& views) {
  double largest = 0.0;
  for (std::size_t i = 1; i < views.size(); ++i) {
    largest = std::max(largest, degrees_between(views[i - 1], views[i]));
  }
  return largest;
}

TEST(SteadyViews, LeaveAStraightRunExactlyAsItIs) {
  std::vector<point> views;
  for (int i = 0; i < 60; ++i) views.push_back({0.3 * (i + 1), -0.1 * (i + 1), 0.7 * (i + 1)});
  EXPECT_EQ(steady_views(views, 12.5), views);
}

TEST(SteadyViews, OfAReversedRunAreTheReversedViewsTurnedRound) {
  // An S-bend with a hairpin: the filter is centred, so flying it backwards
  // (each view reversed, in reverse order) gives the same views reversed, to
  // the rounding of the frames the views are unrolled in.
  const std::vector<point> views = level_views(
      180, [](double i) { return 2.0 * std::sin(i / 20.0) + pi * std::tanh((i - 120.0) / 4.0); });
  std::vector<point> backwards(views.rbegin(), views.rend());
  for (point& v : backwards) v = -v;
  const std::vector<point> forth = steady_views(views, 12.5);
  const std::vector<point> back = steady_views(backwards, 12.5);
  ASSERT_EQ(forth.size(), back.size());
  for (std::size_t i = 0; i < forth.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(degrees_between(back[forth.size() - 1 - i], -forth[i]), 1e-9);
  }
}

TEST(SteadyViews, StayWithinTheBoundOfTheirOwnViewsAndKeepTheEnds) {
  struct row {
    const char* name;
    std::vector<point> views;
  };
  const row rows[] = {
      {"hairpin over 6 frames", hairpin_views(240, 6.0)},
      {"hairpin in one frame", hairpin_views(240, 1.0)},
      {"zigzag", level_views(120, [](double i) { return 0.6 * std::sin(i * 0.9); })},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<point> steadied = steady_views(r.views, 12.5);
    ASSERT_EQ(steadied.size(), r.views.size());
    EXPECT_EQ(steadied.front(), r.views.front());
    EXPECT_EQ(steadied.back(), r.views.back());
    double largest = 0.0;
    for (std::size_t i = 0; i < steadied.size(); ++i) {
      largest = std::max(largest, degrees_between(steadied[i], r.views[i]));
      EXPECT_NEAR(length(steadied[i]), length(r.views[i]), 1e-12 * length(r.views[i]));
    }
    EXPECT_LT(largest, steady_bound_degrees + 1e-9);
    // The hairpins are bent by more than the knee: the bound is what holds them.
    EXPECT_GT(largest, steady_knee_degrees);
  }
}

TEST(SteadyViews, TurnLessThanAHairpinsViewsAndNoMoreThanAGentleRunsViews) {
  // A view held within the bound of a half turn made evenly over F frames
  // turns by (180 - 2 bound) / F a frame at least (leading by the bound into
  // it and lagging by the bound out of it): the steadied view comes within a
  // tenth of that.
  for (double frames : {6.0, 12.0, 24.0}) {
    SCOPED_TRACE(frames);
    const std::vector<point> hairpin = hairpin_views(240, frames);
    const double least = (180.0 - 2.0 * steady_bound_degrees) / frames;
    EXPECT_LT(largest_turn(steady_views(hairpin, 12.5)), 1.1 * least);
  }
  // Less than 5 degrees a frame, speeding up and slowing down.
  const std::vector<point> gentle =
      level_views(240, [](double i) { return 1.5 * std::sin(i / 40.0) + 0.00008 * i * i; });
  ASSERT_LT(largest_turn(gentle), 5.0);
  EXPECT_LE(largest_turn(steady_views(gentle, 12.5)), largest_turn(gentle) + 1e-12);
}

TEST(CentredSmooth, KeepsTheEndsAndAStraightTrendAndRemovesWiggles) {
  std::vector<double> trend;
  std::vector<double> wiggle;
  for (int i = 0; i < 100; ++i) {
    trend.push_back(3.0 - 0.25 * i);
    wiggle.push_back(i % 2 == 0 ? 1.0 : -1.0);
  }
  const std::vector<double> smooth_trend = centred_smooth(trend, 7.5);
  for (std::size_t i = 0; i < trend.size(); ++i) EXPECT_NEAR(smooth_trend[i], trend[i], 1e-12);
  const std::vector<double> smooth_wiggle = centred_smooth(wiggle, 7.5);
  EXPECT_EQ(smooth_wiggle.front(), 1.0);
  for (std::size_t i = 40; i < 60; ++i)
    EXPECT_LT(std::abs(smooth_wiggle[i]), 1e-4);  // the cut-off tails
  EXPECT_EQ(centred_smooth(wiggle, 0.0), wiggle);
}

TEST(SteadyTurns, RollGentlyAndKeepTheirSign) {
  // A sharp left turn for three frames, then a sharper right one.
  std::vector<double> turns(240, 0.0);
  for (int i = 100; i < 103; ++i) turns[static_cast<std::size_t>(i)] = 0.5;
  for (int i = 150; i < 152; ++i) turns[static_cast<std::size_t>(i)] = -2.0;
  for (double max : {30.0, 60.0}) {
    SCOPED_TRACE(max);
    const std::vector<double> leans = steady_turns(turns, max, 2.0);
    double peak = 0.0;
    for (double l : leans) peak = std::max(peak, std::abs(l));
    ASSERT_GT(peak, 0.0);
    for (std::size_t i = 1; i < leans.size(); ++i) {
      EXPECT_LE(std::abs(leans[i] - leans[i - 1]) * max / peak, bank_lean_step_degrees + 1e-9);
    }
    EXPECT_GT(leans[101], 0.0);
    EXPECT_LT(leans[150], 0.0);
    EXPECT_GT(std::abs(leans[150]), std::abs(leans[101]));
  }
}

}  // namespace
