#pragma once

// The point file: one control point "x y z" per data line.

#include "common/failure.h"
#include "common/limits.h"
#include "common/point.h"
#include "input/point_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest number of data lines a point file may hold.
inline constexpr int max_control_points = max_count;

// Counts the data lines of a point file's text: lines (ended as line_splitter
// in common/text.h takes them: a line feed, a carriage return and line feed,
// or a lone carriage return) whose first character is not '#' and that are at
// least two characters long, the length counted up to the first NUL.
// Counting stops at max_control_points + 1.
int count_control_points(std::string_view text);

// A fourth number on a data line, read only when asked: the frame at which
// the camera is at that line's point.
struct point_key {
  std::size_t point = 0;  // index in control_point_list::points
  double frame = 0.0;
  int line = 0;  // the line of the file, from 1
};

struct control_point_list {
  std::vector<point> points;    // in file order, plus the inserted point of a closed path
  bool closed = false;          // the last data point repeated the first
  std::vector<int> line;        // each point's line in the file (from 1; 0 for the inserted point)
  std::vector<point_key> keys;  // in file order
  std::vector<point_setting> settings;  // the lines' NAME=VALUE settings, in file order
  // The first line whose settings were refused, and why; no settings are then kept.
  std::optional<message_kind> refused_setting{};
  int refused_setting_line = 0;
};

// Reads the first `count` data lines of `text` (fewer when the text has fewer)
// as control points; a coordinate that cannot be read as a decimal number
// (strtod's decimal form: no hexadecimal, infinity or NaN) repeats the previous
// point's, as do the later ones on its line (0 on the first line). A path whose
// last point equals its first gains the mirrored second point before its last,
// and is marked closed. With `with_keys`, a number after the three
// coordinates of a line that has all three is that point's key. The words
// after a line's numbers are read for settings (read_point_settings), the
// first refusal kept in the list. Nothing when
// a number read, or the inserted point, does not fit a finite double.
std::optional<control_point_list> read_points(std::string_view text, int count,
                                              bool with_keys = false);

// How a point file's count of data lines is held to its bounds: the fewest it
// may have, and the failures for more than max_control_points and for fewer.
struct point_count_refusals {
  int minimum;
  failure too_many;
  failure too_few;
};

// The control points of the named point file, read whole (read_points of all
// its data lines). Fails when the file cannot be opened, when its count of
// data lines is out of bounds (too many checked first), and when a number does
// not fit (number_out_of_range, naming the file), and when a setting is
// refused (naming the file and the line). `with_keys` as for read_points.
result<control_point_list> read_point_file(const std::string& file,
                                           const point_count_refusals& refusals,
                                           bool with_keys = false);
