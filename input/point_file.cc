#include "input/point_file.h"

#include "common/file_io.h"
#include "common/numbers.h"
#include "common/text.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// A line holds a point unless it is a comment ('#' first) or shorter than
// min_point_line_length, its length counted up to its first NUL.
bool is_data_line(std::string_view line) {
  const std::string_view head = line.substr(0, min_point_line_length);
  return head.size() == min_point_line_length && head.find('\0') == std::string_view::npos &&
         line[0] != '#';
}

// Reads x, y and z from a data line into `held`, stopping at the first
// coordinate that is not a number, so that it and the later ones keep their
// values; `pos` ends after the last number read. The count of numbers read,
// or -1 when a number does not fit a finite double.
int read_coordinates(std::string_view line, std::array<double, 3>& held, std::size_t& pos) {
  pos = 0;
  int read = 0;
  for (double& coordinate : held) {
    const number_read number = read_number(line, pos, decimal_number);
    if (number.kind == number_kind::none) return read;
    if (number.kind == number_kind::out_of_range) return -1;
    coordinate = number.value;
    pos = number.end;
    ++read;
  }
  return read;
}

// A path whose last point equals its first gains one point: the second point
// mirrored through the first, placed before the closing point, so the path
// leaves and returns to the start in the same direction. Computed as
// first - (second - first), with the closing point moved up first, so that a
// single point gets a zero offset.
void close_path(std::vector<point>& points) {
  const std::size_t last = points.size() - 1;
  points.push_back(points[last]);
  points[last] = points[0] - (points[1] - points[0]);
}

bool is_closed(const std::vector<point>& points) {
  const point& first = points.front();
  const point& last = points.back();
  return last.x == first.x && last.y == first.y && last.z == first.z;
}

}  // namespace

int count_control_points(std::string_view text) {
  line_splitter lines(text);
  std::string_view line;
  int count = 0;
  while (count <= max_control_points && lines.next(line)) {
    if (is_data_line(line)) ++count;
  }
  return count;
}

namespace {

// The key after the three coordinates of a data line, read from `pos` (moved
// past it), added to `result` for the point about to be added. False when it
// does not fit a double.
bool read_key(std::string_view line, std::size_t& pos, int line_number,
              control_point_list& result) {
  const number_read key = read_number(line, pos, decimal_number);
  if (key.kind == number_kind::out_of_range) return false;
  if (key.kind == number_kind::value) {
    result.keys.push_back({result.points.size(), key.value, line_number});
    pos = key.end;
  }
  return true;
}

// The settings on the rest of a data line, from `pos`, for the point about to
// be added; the first refusal is kept with its line.
void read_line_settings(std::string_view line, std::size_t pos, int line_number, bool with_keys,
                        control_point_list& result) {
  if (result.refused_setting) return;
  result.refused_setting = read_point_settings(line.substr(pos), result.points.size(), line_number,
                                               with_keys, result.settings);
  if (result.refused_setting) result.refused_setting_line = line_number;
}

// Closes a path whose last point equals its first (close_path), the inserted
// point without a line and a key of the closing line kept with the closing
// point. False when the inserted point is not finite.
bool close_read_path(control_point_list& result) {
  if (result.points.empty() || !is_closed(result.points)) return true;
  close_path(result.points);
  result.line.insert(result.line.end() - 1, 0);
  if (!result.keys.empty() && result.keys.back().point == result.points.size() - 2) {
    result.keys.back().point += 1;
  }
  for (point_setting& setting : result.settings) {
    if (setting.point == result.points.size() - 2) setting.point += 1;
  }
  if (!is_finite(result.points[result.points.size() - 2])) return false;
  result.closed = true;
  return true;
}

}  // namespace

std::optional<control_point_list> read_points(std::string_view text, int count, bool with_keys) {
  control_point_list result;
  if (count > 0) result.points.reserve(static_cast<std::size_t>(count) + 1);
  line_splitter lines(text);
  std::string_view line;
  std::array<double, 3> held{0.0, 0.0, 0.0};
  int line_number = 0;
  while (std::ssize(result.points) < count && lines.next(line)) {
    ++line_number;
    if (!is_data_line(line)) continue;
    std::size_t pos = 0;
    const int read = read_coordinates(line, held, pos);
    if (read < 0) return std::nullopt;
    if (with_keys && read == 3 && !read_key(line, pos, line_number, result)) return std::nullopt;
    read_line_settings(line, pos, line_number, with_keys, result);
    result.points.push_back({held[0], held[1], held[2]});
    result.line.push_back(line_number);
  }
  if (!close_read_path(result)) return std::nullopt;
  return result;
}

result<control_point_list> read_point_file(const std::string& file,
                                           const point_count_refusals& refusals, bool with_keys) {
  std::optional<std::string> text = read_whole_file(file);
  if (!text) return file_failure(message_kind::cannot_open_point_file, file);
  const int count = count_control_points(*text);
  if (count > max_control_points) return refusals.too_many;
  if (count < refusals.minimum) return refusals.too_few;
  std::optional<control_point_list> points = read_points(*text, count, with_keys);
  if (!points) return number_out_of_range(file);
  if (points->refused_setting) {
    return failure{*points->refused_setting, file, std::to_string(points->refused_setting_line)};
  }
  return std::move(*points);
}
