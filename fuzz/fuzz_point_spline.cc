// Fuzzes the point file reader and the spline: the first byte gives the
// degree, the second the frame count, the rest is the point file's text. The
// path evenly spaced by arc length, with look points ahead (round a loop when
// the path closes), must end for every input, in range or refused.

#include "fuzz/fuzz_support.h"

#include "input/point_file.h"
#include "spline/bspline.h"
#include "spline/camera_path.h"
#include "spline/testing/bspline_literal.h"
#include "spline/testing/spline_testing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Degrees and frame counts stay small so that the literal recursion, which
// costs up to 2^(degree + 1) calls per control point and position, keeps each
// run fast.
constexpr int degree_choices = 13;  // degrees 0 to 12
constexpr int frame_choices = 64;   // 1 to 64 frames

// The most calls of `blend` the literal reference may make per input; past
// it the positions are compared over fewer frames.
constexpr double literal_budget = 1 << 17;

// Decimal digits that a finite double's integer part can need, less a margin.
constexpr std::size_t digits_of_huge_number = 300;

bool all_finite(const std::vector<point>& points) {
  for (const point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

// True when the text holds something that can denote a number beyond any
// finite double: an exponent or a very long run of digits.
bool may_hold_huge_number(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return true;
  std::size_t run = 0;
  for (char c : text) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run >= digits_of_huge_number) return true;
  }
  return false;
}

bool same_bits(const std::vector<point>& a, const std::vector<point>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(point)) == 0);
}

// The number of positions, at most `wanted` and at least 2, that the literal
// reference can afford.
int affordable_positions(int num_control, int t, int wanted) {
  double per_position = static_cast<double>(num_control) * std::ldexp(1.0, t);
  double affordable = std::max(2.0, std::floor(literal_budget / per_position) + 1);
  return static_cast<int>(std::min(affordable, static_cast<double>(wanted)));
}

void check_spline(const std::vector<point>& control, int degree, int num_positions) {
  const int n = static_cast<int>(control.size()) - 1;
  const int t = degree + 1;
  std::vector<point> fast = bspline(n, t, control, num_positions);
  check(fast.size() == static_cast<std::size_t>(num_positions), "one position per frame");
  check(std::memcmp(&fast.back(), &control.back(), sizeof(point)) == 0,
        "the last position is the last control point");
  if (num_positions > 1) {
    check(fast.front() == control.front(), "the first position is the first control point");
  }
  int compared = affordable_positions(n + 1, t, num_positions);
  if (compared < num_positions) fast = bspline(n, t, control, compared);
  check(same_bits(fast, bspline_literal(n, t, control, compared)),
        "the fast evaluation equals the literal recursion bit for bit");
}

// Slack on the chord between two positions against the arc length between
// them: the positions' own accuracy (1e-9 of the length) on either end, and
// the rounding of their coordinates (a few units in the last place of the
// largest, which on a path far shorter than its coordinates is the larger;
// among subnormal numbers a few of the smallest steps a double takes).
constexpr double chord_slack = 4e-9;
constexpr double coordinate_slack = 8.0 * std::numeric_limits<double>::epsilon();
constexpr double subnormal_slack = 8.0 * std::numeric_limits<double>::denorm_min();

void check_even_path(const control_point_list& read, int degree, int num_positions) {
  const bool loop = read.closed && static_cast<int>(read.points.size()) - 2 > degree;
  const camera_path path =
      make_camera_path(read.points, read.closed,
                       {degree, num_positions, {.even = true, .loop = loop}, true, false, 1.0});
  if (!path_in_range(path)) return;  // refused as out of range
  check(path.position.size() == static_cast<std::size_t>(num_positions), "one position per frame");
  check(path.ahead.size() == path.position.size(), "one look point per position");
  const double whole = total_length(path.measured);
  check(whole >= 0.0, "the length is a number");
  if (!(whole >= min_measurable_length) || num_positions < 2) return;
  if (!loop) {
    check(
        path.position.front() == read.points.front() && path.position.back() == read.points.back(),
        "an evenly spaced open path starts and ends at its end control points");
  }
  for (std::size_t i = 0; i + 1 < path.position.size(); ++i) {
    const double step = path.distance[i + 1] - path.distance[i];
    check(step >= 0.0, "the distances ascend");
    const point& a = path.position[i];
    const point& b = path.position[i + 1];
    // hypot: the squares of coordinates the reader takes may overflow.
    const double chord = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    const double largest = std::max(
        {std::abs(a.x), std::abs(a.y), std::abs(a.z), std::abs(b.x), std::abs(b.y), std::abs(b.z)});
    check(chord <= step + chord_slack * whole + coordinate_slack * largest + subnormal_slack,
          "no chord is longer than the arc between its ends");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int degree = data[0] % degree_choices;
  const int frames = data[1] % frame_choices + 1;
  std::string_view text = as_text(data + 2, size - 2);

  const int count = count_control_points(text);
  check(count >= 0 && count <= max_control_points + 1, "the count stops past the limit");
  if (count > max_control_points) return 0;

  std::optional<control_point_list> read = read_points(text, count);
  if (!read) {
    check(may_hold_huge_number(text), "only a huge number is out of range");
    return 0;
  }
  const std::size_t expected = static_cast<std::size_t>(count) + (read->closed ? 1 : 0);
  check(read->points.size() == expected,
        "read_points reads as many points as count_control_points counts");
  check(all_finite(read->points), "every control point is finite");

  std::optional<control_point_list> again = read_points(text, count + 3);
  check(again && again->closed == read->closed && same_bits(again->points, read->points),
        "read_points stops at the end of the text");

  if (count <= degree) return 0;  // refused by the driver before the spline
  check_spline(read->points, degree, frames + (read->closed ? 1 : 0));
  check_even_path(*read, degree, frames + (read->closed ? 1 : 0));
  return 0;
}
