#pragma once

// Control points scattered over a cube 20 wide by a linear congruential
// generator, the same on every machine: shared by the spline tests and the
// path benchmark, so both measure the same kind of hard, hairpinned path.

#include "common/point.h"

#include <vector>

inline std::vector<point> scattered_points(int count, unsigned long long seed) {
  std::vector<point> points;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * 20.0 - 10.0;
  };
  for (int i = 0; i < count; ++i) {
    const double x = next();
    const double y = next();
    points.push_back({x, y, next()});
  }
  return points;
}
