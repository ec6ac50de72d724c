// Fuzzes the point file reader and the spline: the first byte gives the
// degree, the second the frame count, the rest is the point file's text.

#include "fuzz/fuzz_support.h"

#include "input/point_file.h"
#include "spline/bspline.h"
#include "spline/bspline_literal.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  return 0;
}
