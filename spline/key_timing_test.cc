// The distance-by-frame curve through keys: through every key at its frame,
// never backwards, its speed continuous across keys, even between two keys,
// at rest where it waits or is eased.

#include "spline/key_timing.h"

#include "spline/camera_path.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The steps between neighbouring frames: the speed, frame by frame.
std::vector<double> steps(const std::vector<double>& s) {
  std::vector<double> d;
  for (std::size_t i = 1; i < s.size(); ++i) d.push_back(s[i] - s[i - 1]);
  return d;
}

// Keys at a scale of `fine` frames per unit: the same curve sampled finely,
// so that a kink in the speed shows as a jump between neighbouring steps.
std::vector<timing_key> scaled(std::vector<timing_key> keys, double fine) {
  for (timing_key& k : keys) k.frame = 1.0 + (k.frame - 1.0) * fine;
  return keys;
}

// A long way in few frames beside a short way in many, and a standstill.
const std::vector<timing_key> uneven{{1, 0}, {5, 100}, {60, 104}, {61, 130}, {80, 130}, {100, 131}};

// Moler's pchip ("Numerical Computing with MATLAB", 3.4), written out
// independently: the Fritsch-Butland slopes (interior: the weighted harmonic
// mean with weights 2 h_k + h_(k-1) on the left secant and h_k + 2 h_(k-1)
// on the right; ends: the three-point estimate, zero against the end
// secant's sign, three times it at most where the secants' signs differ),
// then the cubic Hermite pieces, at frame f.
double pchip_reference(const std::vector<timing_key>& keys, double f) {
  const std::size_t n = keys.size();
  std::vector<double> h;
  std::vector<double> delta;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h.push_back(keys[k + 1].frame - keys[k].frame);
    delta.push_back((keys[k + 1].distance - keys[k].distance) / h.back());
  }
  std::vector<double> d(n, 0.0);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (delta[k - 1] * delta[k] > 0.0) {
      const double w1 = 2.0 * h[k] + h[k - 1];
      const double w2 = h[k] + 2.0 * h[k - 1];
      d[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k]);
    }
  }
  const auto end = [](double h1, double h2, double del1, double del2) {
    double e = ((2.0 * h1 + h2) * del1 - h1 * del2) / (h1 + h2);
    if (e * del1 <= 0.0) return 0.0;
    if (del1 * del2 < 0.0 && std::abs(e) > std::abs(3.0 * del1)) e = 3.0 * del1;
    return e;
  };
  d[0] = end(h[0], h[1], delta[0], delta[1]);
  d[n - 1] = end(h[n - 2], h[n - 3], delta[n - 2], delta[n - 3]);
  std::size_t k = 0;
  while (k + 2 < n && f > keys[k + 1].frame) ++k;
  const double s = f - keys[k].frame;
  const double c = (3.0 * delta[k] - 2.0 * d[k] - d[k + 1]) / h[k];
  const double b = (d[k] - 2.0 * delta[k] + d[k + 1]) / (h[k] * h[k]);
  return keys[k].distance + s * (d[k] + s * (c + s * b));
}

}  // namespace

TEST(KeyTiming, UnevenGapsFollowFritschButland) {
  // Keys at frame gaps of 4 and 55, with speeds far apart: the slopes'
  // weights by the gaps matter.
  const std::vector<timing_key> keys{{1, 0}, {5, 10}, {60, 12}};
  const std::vector<double> s = distances_by_frame(keys, 60, 0, false);
  for (int f = 1; f <= 60; ++f) {
    EXPECT_NEAR(s[static_cast<std::size_t>(f) - 1], pchip_reference(keys, f), 1e-12 * 12) << f;
  }
}

TEST(KeyTiming, ThroughEveryKeyAndNeverBackwards) {
  for (int ease : {0, 2}) {
    SCOPED_TRACE(ease);
    std::vector<double> s = distances_by_frame(uneven, 100, ease, false);
    ASSERT_EQ(s.size(), 100u);
    for (const timing_key& k : uneven) {
      EXPECT_DOUBLE_EQ(s[static_cast<std::size_t>(k.frame) - 1], k.distance) << k.frame;
    }
    for (double step : steps(s)) EXPECT_GE(step, 0.0);
  }
}

// A jump in speed stays the same fraction of the largest step however finely
// the curve is sampled, while the change of a continuous speed from one step
// to the next shrinks with the step: at 2000 frames a unit it is well below
// a hundredth.
TEST(KeyTiming, SpeedContinuousAcrossKeys) {
  constexpr double fine = 2000.0;
  const std::vector<timing_key> keys = scaled(uneven, fine);
  const int count = static_cast<int>(keys.back().frame);
  for (bool periodic : {false, true}) {
    SCOPED_TRACE(periodic);
    const std::vector<double> d = steps(distances_by_frame(keys, count, 0, periodic));
    double largest = *std::max_element(d.begin(), d.end());
    for (const timing_key& k : keys) {
      if (k.frame <= 1.0 || k.frame >= count) continue;
      const std::size_t i = static_cast<std::size_t>(k.frame) - 1;  // the step ending at k
      EXPECT_LT(std::abs(d[i] - d[i - 1]), 0.01 * largest) << k.frame;
      EXPECT_LT(std::abs(d[i + 1] - d[i]), 0.01 * largest) << k.frame;
    }
    if (periodic) {
      EXPECT_LT(std::abs(d.front() - d.back()), 0.01 * largest);
    }
  }
}

TEST(KeyTiming, TwoKeysGiveEvenSpeed) {
  const std::vector<timing_key> ends{{1, 0}, {50, 98}};
  std::vector<double> s = distances_by_frame(ends, 50, 0, false);
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], 2.0 * i, 1e-12);
}

TEST(KeyTiming, EasedTwoKeysAreTodaysEase) {
  for (int ease : {1, 5, 20}) {
    SCOPED_TRACE(ease);
    const std::vector<timing_key> ends{{1, 0}, {60, 7}};
    std::vector<double> s = distances_by_frame(ends, 60, ease, false);
    std::vector<double> f = travel_fractions(60, ease);
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], 7.0 * f[i], 1e-12);
  }
}

TEST(KeyTiming, EasedStartsAndStopsAtRest) {
  constexpr double fine = 2000.0;
  const std::vector<timing_key> keys = scaled(uneven, fine);
  const int count = static_cast<int>(keys.back().frame);
  const std::vector<double> d = steps(distances_by_frame(keys, count, 6000, false));
  const double largest = *std::max_element(d.begin(), d.end());
  EXPECT_LT(d.front(), 1e-6 * largest);
  EXPECT_LT(d.back(), 1e-6 * largest);
  // The ramp joins the pieces beside it without a jump in speed.
  for (std::size_t i = 1; i < d.size(); ++i) ASSERT_LT(std::abs(d[i] - d[i - 1]), 0.01 * largest);
}

TEST(KeyTiming, WaitsBeforeTheFirstAndAfterTheLastKey) {
  const std::vector<timing_key> keys{{10.5, 3}, {20, 9}, {30, 12}};
  std::vector<double> s = distances_by_frame(keys, 40, 0, false);
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(s[static_cast<std::size_t>(f) - 1], 3.0) << f;
  for (int f = 30; f <= 40; ++f) EXPECT_EQ(s[static_cast<std::size_t>(f) - 1], 12.0) << f;
  // It leaves and arrives at rest: the first and last moving steps are short.
  const std::vector<double> d = steps(s);
  EXPECT_LT(d[10], d[14]);
  EXPECT_LT(d[28], d[24]);
}

TEST(KeyTiming, EaseFits) {
  struct row {
    const char* what;
    std::vector<timing_key> keys;
    int ease;
    bool fits;
  };
  const row rows[] = {
      {"two keys, ramps apart", {{1, 0}, {11, 5}}, 4, true},
      {"two keys, ramps meeting", {{1, 0}, {11, 5}}, 5, false},
      {"first gap longer than the ramp", {{1, 0}, {5, 1}, {11, 5}}, 3, true},
      {"first gap exactly the ramp", {{1, 0}, {5, 1}, {11, 5}}, 4, false},
      {"last gap longer than the ramp", {{1, 0}, {8, 1}, {11, 5}}, 2, true},
      {"last gap exactly the ramp", {{1, 0}, {8, 1}, {11, 5}}, 3, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ease_fits(r.keys, r.ease), r.fits);
  }
}
