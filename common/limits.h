#pragma once

// The limits of a run, in one place for every stage that enforces or relies
// on them.

#include "common/point.h"

#include <climits>
#include <cstddef>

// The most frames, control points and degree + 1 a run can have: the largest
// 16-bit signed count.
inline constexpr int max_count = 32767;

// The longest name typed on the command line (point file, template, batch
// files, -o base, --target) in bytes: the system's path limit, which counts
// the terminating NUL. A longer name is refused, never cut.
inline constexpr std::size_t max_name_length = PATH_MAX - 1;

// The longest -l vector text in bytes.
inline constexpr std::size_t max_look_at_length = 39;

// The longest file part of a frame name without its extension: the base name
// cut so that it and the frame number fit in 8 characters.
inline constexpr std::size_t frame_file_part_length = 8;

// POV-Ray refuses a camera whose look_at point is closer to its location than
// this.
inline constexpr double min_camera_separation = 1e-5;

// True when POV-Ray would refuse a camera at `location` looking at `look_at`
// (for finite points).
inline bool too_close(const point& location, const point& look_at) {
  return distance(location, look_at) < min_camera_separation;
}
