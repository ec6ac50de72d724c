#pragma once

#include <cmath>

// One position in space.
struct point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const point&, const point&) = default;
};

// True when all three coordinates are finite numbers.
inline bool is_finite(const point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The straight distance between two points.
inline double distance(const point& a, const point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
