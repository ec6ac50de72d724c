#pragma once

// A new timing along the same curve that turns the view by no more than a
// limit in any frame: the camera slows where the direction of travel turns
// fast and makes up the time elsewhere, keeping the frame count, both ends
// and a speed that changes continuously (and, where the original speed was
// constant and the limit does not bite, a constant speed).

#include "common/point.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The largest --turn-limit: a half turn a frame limits nothing.
inline constexpr double max_turn_limit_degrees = 180.0;

// The curve's turning is measured on at least this many equal pieces of its
// length (and four a frame beyond): fine enough that a hairpin spans many.
inline constexpr int least_turn_cells = 4096;

// The timing is planned for a limit this fraction below the one asked for,
// so that the views of the positions, found again by lookups along the
// curve, stay below it by far more than their rounding.
inline constexpr double turn_design_margin = 1e-3;

// The slowed pace ramps in and out by at most this share a frame, so that
// the speed changes gently even where the path's turning sets in at once;
// where the frames are too few for such ramps, by twice, four times ... as
// much, up to steepest_pace_change, and then not at all.
inline constexpr double pace_change_per_frame = 0.05;
inline constexpr double steepest_pace_change = 1.6;

// How many times the plan is corrected where a frame still turns too far.
inline constexpr int turn_repair_rounds = 60;

// The points at ascending distances along the curve from its start (0 to
// its whole length).
using points_at_ways = std::function<std::vector<point>(std::span<const double>)>;

// The new timing, or how far the view turns when the frames are too few.
struct limited_timing {
  std::vector<double> way;     // each position's distance along the curve; empty when refused
  double total_degrees = 0.0;  // how far the direction of travel turns along the whole curve
};

// The largest turn between consecutive chords of `positions` (the view of
// each frame towards the next position), in degrees; 0 for fewer than three.
double largest_chord_turn(std::span<const point> positions);

// The distances along the curve of `whole` length (of no length: the timing
// as it is) at which the positions of a run go so that the chords between
// consecutive positions (the views of the frames by the default rules) turn
// by no more than `limit_degrees` each: `way` the positions' distances as
// timed now (ascending, 0 to whole), `points` the curve's points. The pace (frames per
// unit of length) is the larger of the present pace times a factor and the
// turning per unit of length over the limit, linear between the points of
// least_turn_cells equal pieces or more (the slowed pace ramped in and out
// by pace_change_per_frame, or more steeply where the frames are too few),
// the factor chosen by bisection so that the frames come out as many
// as before; then frames that still turn
// too far get their stretch's turning raised, up to turn_repair_rounds
// times. Refused (an empty way) when even the slowest timing needs more
// frames than there are.
limited_timing limit_turns(std::span<const double> way, double whole, double limit_degrees,
                           const points_at_ways& points);
