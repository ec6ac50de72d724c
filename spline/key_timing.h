#pragma once

// When the camera is where: the distance along the path as a function of the
// frame, a smooth monotone curve through keys (frame, distance).
//
// Between keys: the monotone piecewise cubic Hermite interpolant of Fritsch
// and Carlson ("Monotone piecewise cubic interpolation", 1980), with the
// slopes of Fritsch and Butland (1984) as in Moler's pchip: at an interior key
// the weighted harmonic mean of the two neighbouring secants (zero where
// either is zero), at an end the one-sided three-point estimate held to the
// same sign as the end secant and to at most three times it. Those slopes
// keep every cubic piece monotone, so the distance never decreases; the
// speed (the slope) is continuous at every key. With two keys the curve is a
// straight line: even speed. Before the first key the camera waits at the
// first key's distance and after the last at the last's; a key with a wait
// beside it gets slope zero, so the speed stays continuous there too.
//
// Eased (--ease=N): the first N frames after the first key and the last N
// before the last key are the ramps of travel_fractions (speed 3x^2 - 2x^3 of
// its value where the ramp meets the rest), each ramp's end speed equal to
// the secant of the piece beside it, so that it joins that piece with the
// same speed.

#include <span>
#include <vector>

struct timing_key {
  double frame;     // from 1, increasing from key to key
  double distance;  // along the path, not decreasing from key to key
};

// The distance at frames 1 .. count through `keys` (at least two, each
// frame inside [1, count]). `periodic`: the curve is one lap of a loop (the
// first key at frame 1, the last at `count`), and the speed at the seam is
// computed from the pieces on both sides of it. `ease_frames` N > 0 needs
// ease_fits.
std::vector<double> distances_by_frame(std::span<const timing_key> keys, int count, int ease_frames,
                                       bool periodic);

// True when eased ramps of N frames leave room for the pieces between them:
// the first ramp ends before the second key and the last starts after the
// key before the last (with two keys: the ramps do not meet).
bool ease_fits(std::span<const timing_key> keys, int ease_frames);

// The distance travelled after x of a ramp's n frames, at a final speed of 1:
// n (y^3 - y^4 / 2) with y = x / n, whose speed 3y^2 - 2y^3 rises from 0 to 1
// with no jolt at either end. A ramp covers n / 2.
double eased_ramp(double x, double n);
