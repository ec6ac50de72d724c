#pragma once

#include <cmath>

// One position in space.
struct point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const point&, const point&) = default;
};

inline point operator+(const point& a, const point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline point operator-(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline point operator*(double s, const point& p) { return {s * p.x, s * p.y, s * p.z}; }

// True when all three coordinates are finite numbers.
inline bool is_finite(const point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The length of `p` as a vector from the origin.
inline double length(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The straight distance between two points.
inline double distance(const point& a, const point& b) {
  return length({a.x - b.x, a.y - b.y, a.z - b.z});
}

// The vector pointing the other way.
inline point operator-(const point& p) { return {-p.x, -p.y, -p.z}; }

// The dot product of two vectors.
inline double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The cross product a x b (by the right-hand rule in the coordinates as given).
inline point cross(const point& a, const point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
