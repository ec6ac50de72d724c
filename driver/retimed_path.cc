/*
 * Moves a path's positions along its measured curve until the view turns within a limit per frame.
 * Distances become ways from the first position, limit_turns picks new ways with a callback that
 * maps ways to points, and the result is wrapped back onto the curve. The path is written only
 * after a timing is found, so a refusal leaves it unchanged.
 */
#include "driver/retimed_path.h"

#include "aim/turn_limit.h"

#include "spline/arc_lookup.h"
#include "spline/arc_measure.h"
#include "spline/curve_walker.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

// The distance along the path from its start to `start + way`, wrapping
// round the end (a loop's positions start where its first point is).
double wrapped(double start, double way, double whole) {
  const double s = start + way;
  return s > whole ? s - whole : s;
}

// Each position's way from the first, the last the whole length on a loop.
std::vector<double> ways_of(const camera_path& path, double whole) {
  std::vector<double> way;
  way.reserve(path.distance.size());
  for (double d : path.distance) {
    double w = d - path.distance.front();
    // A drop below the previous way means the loop's end was passed: on a length of 10, distances
    // 3, 8, 1, 3 give ways 0, 5, 8, 10.
    if (!way.empty() && w < way.back()) w += whole;
    way.push_back(w);
  }
  return way;
}

std::string number_text(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

}  // namespace

status limit_view_turns(camera_path& path, double limit_degrees) {
  const measured_curve& m = path.measured;
  const double whole = total_length(m);
  // Fewer than three positions leave none between the ends to move; the negated test also stops on
  // a NaN length.
  if (path.distance.size() < 3 || !(whole >= min_measurable_length)) return std::nullopt;
  const double start = path.distance.front();
  const points_at_ways points = [&](std::span<const double> ways) {
    arc_cursor cursor(m);
    curve_walker walker(m);
    std::vector<point> out;
    out.reserve(ways.size());
    for (double w : ways) out.push_back(walker.at(cursor.parameter_at(wrapped(start, w, whole))));
    return out;
  };
  const limited_timing timing = limit_turns(ways_of(path, whole), whole, limit_degrees, points);
  if (timing.way.empty()) {
    return failure{message_kind::turn_limit_needs_frames, number_text(limit_degrees),
                   std::to_string(std::lround(timing.total_degrees))};
  }
  const std::vector<point> moved = points(timing.way);
  arc_cursor cursor(m);
  for (std::size_t i = 1; i + 1 < moved.size(); ++i) {
    path.position[i] = moved[i];
    path.distance[i] = wrapped(start, timing.way[i], whole);
    if (!path.parameter.empty()) path.parameter[i] = cursor.parameter_at(path.distance[i]);
  }
  return std::nullopt;
}
