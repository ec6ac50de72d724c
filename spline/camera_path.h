#pragma once

// The run's path as one value: the curve, how it is sampled, whether it
// closes, and its positions, made once and read by every output.

#include "common/point.h"
#include "spline/arc_lookup.h"
#include "spline/arc_measure.h"
#include "spline/bspline.h"
#include "spline/curve_walker.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// How the positions are placed along the curve.
struct path_sampling {
  bool even = false;  // evenly spaced by arc length instead of by parameter
  int ease_frames =
      0;              // with even: the speed ramps up over the first and down over the last N steps
  bool loop = false;  // a closed path as one periodic B-spline of its distinct points
};

// A key: the camera is at control point `point` (an index of the control
// points as given to make_camera_path) at frame `frame` (from 1).
struct path_key {
  std::size_t point = 0;
  double frame = 1.0;
};

struct camera_path {
  std::vector<point>
      control_points;             // the points the curve is made from (a loop: the distinct ones)
  bool closed = false;            // the last position repeats the first and is no frame
  bool loop = false;              // one periodic B-spline of the distinct points, once around
  std::vector<point> position;    // the path positions, one per frame (+1 when closed)
  measured_curve measured;        // the curve with its arc length (measured only when asked)
  std::vector<double> distance;   // arc length of each position from the start, when measured
  std::vector<double> parameter;  // each position's parameter on measured.curve, when asked for
  std::vector<point> ahead;  // with an ahead distance: the point that far along from each position
  // With keys: the fraction of the way (0 to 1, from the first point) at each
  // position; the control points that carry keys (indices of control_points);
  // where on the path each key puts the camera.
  std::vector<double> travel;
  std::vector<std::size_t> keyed_points;
  std::vector<point> key_positions;
};

// The camera path of a run and, with a target path, the path it looks at.
struct run_path {
  camera_path camera;
  std::optional<camera_path> target;
};

struct path_request {
  int degree = 3;
  int num_positions = 1;  // at least 1; a closed path's count includes the closing position
  path_sampling sampling;
  bool measure = false;     // fill `distance` for lookups along the path
  bool parameters = false;  // fill `parameter` and `measured`, for the curve's derivatives there
  double ahead = 0.0;       // above 0 (with measure): fill `ahead`, the points this far along
};

// What the user authored beyond the default path: its shape and its timing.
struct path_authoring {
  bool through = false;        // the interpolating B-spline through every control point
  std::vector<path_key> keys;  // when the camera is at which control point (increasing frames)
  std::vector<double> travel;  // when not empty: the fraction of the way at each position
};

// The path through `control` (as the point reader left it: a closed path with
// its mirrored point inserted before the repeated first one). Without even or
// loop the positions are exactly those of `bspline`. Even: the positions at
// equal arc-length steps (eased when asked), the first and last exactly the
// first and last control point. Loop (needs `closed` and more distinct points
// than the degree): the periodic spline of the distinct points, sampled once
// around, the last position a copy of the first. A curve of no length is
// sampled by parameter. With an ahead distance, `ahead` holds point_along of
// every position's distance plus it.
// `progress`, when set, is told how far the positions (and the look points)
// have come, and while the length is measured, how far that has come (as
// position 0).
camera_path make_camera_path(std::span<const point> control, bool closed,
                             const path_request& request, const spline_progress& progress = {});

// The path as make_camera_path makes it, with what `authoring` asks for.
// Through: the interpolating B-spline (spline/interpolation.h) of the
// control points (a closed path without its inserted point, so that it ends
// at the first point with a corner; with loop the periodic one), sampled like
// the default curve; no positions when it cannot be made (see
// clamped_interpolation). Keys: the positions at the arc lengths of
// distances_by_frame (spline/key_timing.h) through the keyed points (with
// through the points themselves, otherwise their Greville positions on the
// curve), the first point at frame 1 and the last (a loop: its return to the
// first) at the last position unless keyed; a loop's lap starts at its first
// point. Travel: the positions at those fractions of the length.
// Without through (or below degree 1, or on one point), keys and travel it is
// make_camera_path's path, bit for bit.
camera_path make_authored_path(std::span<const point> control, bool closed,
                               const path_request& request, const path_authoring& authoring,
                               const spline_progress& progress = {});

// The fractions of the whole length at which `num_positions` positions lie:
// 0 and 1 at the ends, equal steps between them; with `ease_frames` N > 0 the
// step grows over the first N steps and shrinks over the last N, the speed
// following 3x^2 - 2x^3 on each ramp, so that speed and acceleration are both
// continuous (the acceleration is zero where a ramp meets the cruise). Needs
// num_positions - 1 > 2 N.
std::vector<double> travel_fractions(int num_positions, int ease_frames);

// The point at arc length `s` from the start of the measured path: on a closed
// path `s` wraps around; past the end of an open path the point continues
// along the path's final direction (before the start, back along its first).
// Its parameter is found by `cursor` and the point evaluated by `walker`
// (`within` told how far a span's extraction has come), both on path.measured.
point point_along(const camera_path& path, double s, arc_cursor& cursor, curve_walker& walker,
                  const std::function<void(double)>& within = {});

// True when every position (and look point) is a finite point and the
// measured length, when measured, a finite number.
bool path_in_range(const camera_path& path);
