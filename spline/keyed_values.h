#pragma once

// A camera setting keyed at some frames (a field of view, a roll), as a
// smooth curve of its value by frame.
//
// Between keys: the monotone piecewise cubic Hermite interpolant of Fritsch
// and Carlson ("Monotone piecewise cubic interpolation", 1980) with the
// slopes of Fritsch and Butland (1984), as in Moler's pchip: at an interior
// key the weighted harmonic mean of the neighbouring secants when both have
// the same sign, else zero (a key that is a peak or a valley stays one); at
// the first and last key zero, since the value holds before the first key
// and after the last. Each piece stays between the values of its two keys
// (no overshoot) and the rate of change is continuous at every key. This is
// the curve of spline/key_timing.h for values that may rise and fall, without
// its eased ramps and loop seam.

#include <span>
#include <vector>

struct value_key {
  double frame;  // from 1, increasing from key to key
  double value;
};

// The value at frames 1 .. count through `keys` (at least one): exactly a
// key's value at its frame, the first key's before it and the last's after it.
std::vector<double> values_by_frame(std::span<const value_key> keys, int count);
