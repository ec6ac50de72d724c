#pragma once

// The geometry of views shared by the cameras, their orientation and the
// motion report: degrees and radians, the angle between two directions, the
// part of a vector across an axis, the signed angle about an axis, the
// carry-over of a picture's up vector from one view to the next, the angle of
// a view from the vertical, and the table of how near the vertical each rule
// takes a view to be.

#include "common/point.h"

#include <cmath>
#include <numbers>

// How near the vertical, in degrees from the scene's up axis (straight up or
// straight down), each rule starts. They share one reason: the level horizon
// of a view (the up direction taken across it) turns about the view up to
// 1 / sin(angle) times as fast as the view itself turns, and vanishes on the
// axis, so the nearer the view the less its horizon says about the picture.
// Within
// - near_vertical_degrees (turning 57 times as fast), POV-Ray's default sky
//   leaves the picture's orientation to chance: a run without --level is
//   warned about;
// - vertical_view_margin_degrees (11.5 times), the motion report counts the
//   view, and measures a roll by carrying the up vector over rather than
//   against the horizon;
// - transport_zone_degrees (5.8 times), --level only carries the up vector
//   over from frame to frame;
// - level_zone_degrees (2.9 times), --level blends back to the level horizon,
//   which every view at least this far from the axis has exactly.
inline constexpr double near_vertical_degrees = 1.0;
inline constexpr double vertical_view_margin_degrees = 5.0;
inline constexpr double transport_zone_degrees = 10.0;
inline constexpr double level_zone_degrees = 20.0;
static_assert(near_vertical_degrees < vertical_view_margin_degrees &&
                  vertical_view_margin_degrees < transport_zone_degrees &&
                  transport_zone_degrees < level_zone_degrees,
              "each rule starts nearer the vertical than the next");

inline constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// `radians` in degrees.
inline double degrees(double radians) { return radians * degrees_per_radian; }

// `degrees` in radians.
inline double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// The angle in degrees between two nonzero vectors, from 0 to 180: atan2 of
// the cross and dot products, which stays accurate for small angles where
// acos of the cosine loses half its digits.
double degrees_between(const point& a, const point& b);

// `v`, perpendicular to the unit `axis`, turned by `angle` radians about it.
inline point rotate_about(const point& v, const point& axis, double angle) {
  return std::cos(angle) * v + std::sin(angle) * cross(axis, v);
}

// `v` without its component along the unit vector `axis`.
inline point perpendicular_part(const point& v, const point& axis) {
  return v - dot(v, axis) * axis;
}

// The angle in radians that turns `a` into `b` about the unit vector `axis`
// (all three mutually perpendicular but for a and b), positive by the
// right-hand rule, from -pi to pi.
double signed_angle(const point& a, const point& b, const point& axis);

// Two unit views whose dot product comes within this of -1 are taken as
// opposite: no one smallest rotation takes one to the other (the axis of the
// rotation, their cross product, has a length of about sqrt(2 * this)).
inline constexpr double opposite_views = 1e-12;

// `v` (perpendicular to the unit vector `from`) turned by the smallest
// rotation that takes `from` to the unit vector `to`, as a unit vector across
// `to`: the carried-over up vector of a camera whose view turns from `from`
// to `to`. When `to` is opposite `from` (within opposite_views), the half turn
// about `v` itself.
point carry_over(const point& v, const point& from, const point& to);

// The angle in degrees between `view` and the line of the unit vector `up`:
// 0 looking straight up or straight down, 90 looking level; 0 for a zero view.
double degrees_from_vertical(const point& view, const point& up);

// The least angle in degrees from the line of the unit vector `up` of the
// views on the shorter great-circle arc from the unit view `from` to the unit
// view `to`: the view's nearest approach to straight up or down while it turns
// by the smallest rotation between them (for parallel or opposite views, the
// nearer of the two).
double degrees_from_vertical_between(const point& from, const point& to, const point& up);
