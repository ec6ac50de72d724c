#include "spline/keyed_values.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Keys far apart (frames a thousand apart), so that one frame's step is a
// close look at the curve's rate.
constexpr double key_spacing = 1000.0;

// A frame's step on a C1 curve differs from the step before it by about the
// second derivative (here below 1e-5 of the largest secant a frame); a kink
// in the rate would differ by a share of the secant itself.
constexpr double rate_jump_tolerance = 1e-2;

struct keyed_case {
  const char* name;
  std::vector<double> values;  // keyed at frames 1, 1 + key_spacing, ...
};

class KeyedValues : public ::testing::TestWithParam<keyed_case> {};

TEST_P(KeyedValues, ExactAtKeysWithinNeighboursAndSmooth) {
  const keyed_case& c = GetParam();
  std::vector<value_key> keys;
  for (std::size_t k = 0; k < c.values.size(); ++k) {
    keys.push_back({1.0 + key_spacing * static_cast<double>(k), c.values[k]});
  }
  const int count = static_cast<int>(keys.back().frame);
  const std::vector<double> v = values_by_frame(keys, count);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(count));
  double largest_secant = 0.0;
  for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
    largest_secant = std::max(largest_secant, std::abs(keys[k + 1].value - keys[k].value));
  }
  largest_secant /= key_spacing;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    SCOPED_TRACE(k);
    const auto at = static_cast<std::size_t>(keys[k].frame) - 1;
    EXPECT_EQ(v[at], keys[k].value);
    if (k + 1 == keys.size()) continue;
    const auto next = static_cast<std::size_t>(keys[k + 1].frame) - 1;
    const double low = std::min(keys[k].value, keys[k + 1].value);
    const double high = std::max(keys[k].value, keys[k + 1].value);
    for (std::size_t i = at; i <= next; ++i) {
      ASSERT_GE(v[i], low) << "frame " << i + 1;
      ASSERT_LE(v[i], high) << "frame " << i + 1;
      // Monotone between two keys: no wobble inside the piece.
      if (i > at) {
        ASSERT_GE((v[i] - v[i - 1]) * (keys[k + 1].value - keys[k].value), 0.0);
      }
    }
    if (k == 0) continue;
    const double before = v[at] - v[at - 1];
    const double after = v[at + 1] - v[at];
    EXPECT_LE(std::abs(after - before), rate_jump_tolerance * largest_secant);
  }
}

std::vector<double> random_values(unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> angle(5.0, 120.0);
  std::vector<double> values(9);
  for (double& a : values) a = angle(generator);
  return values;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, KeyedValues,
    ::testing::Values(keyed_case{"two keys", {35.0, 60.0}},
                      keyed_case{"a push-in then a reveal", {60.0, 30.0, 30.0, 80.0, 20.0}},
                      keyed_case{"steps of very different size", {10.0, 10.5, 90.0, 91.0, 0.0}},
                      keyed_case{"rolls either way", {0.0, -30.0, 30.0, -30.0}},
                      keyed_case{"random 1", random_values(1)},
                      keyed_case{"random 2", random_values(2)}),
    [](const auto& row) {
      std::string name = row.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name;
    });

TEST(KeyedValuesHold, BeforeTheFirstAndAfterTheLastKey) {
  const value_key keys[] = {{10.0, 40.0}, {20.5, 50.0}};
  const std::vector<double> v = values_by_frame(keys, 30);
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(v[f - 1], 40.0) << f;
  for (int f = 21; f <= 30; ++f) EXPECT_EQ(v[f - 1], 50.0) << f;
  // Between them strictly inside: the curve leaves its key at rest and moves.
  EXPECT_GT(v[10], 40.0);
  EXPECT_LT(v[19], 50.0);
  const value_key one[] = {{7.0, -12.0}};
  EXPECT_EQ(values_by_frame(one, 4), (std::vector<double>(4, -12.0)));
}

TEST(KeyedValuesHold, ZeroKeysGiveExactZeros) {
  const value_key keys[] = {{1.0, 0.0}, {5.0, 0.0}, {9.0, 0.0}};
  for (double v : values_by_frame(keys, 12)) EXPECT_EQ(v, 0.0);
}

}  // namespace
