#include "input/point_file.h"

#include "common/file_io.h"
#include "common/numbers.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Splits text into lines at line ends: a line feed, a carriage return with a
// line feed after it, or a lone carriage return. A last line without a line
// end counts like any other.
struct line_reader {
  std::string_view text;
  std::size_t pos = 0;
  // The first carriage return at or after `pos`, looked for again only once
  // passed, so that text without any is searched for one once.
  std::size_t next_return = text.find('\r');

  bool next(std::string_view& line) {
    if (pos >= text.size()) return false;
    if (next_return < pos) next_return = text.find('\r', pos);
    const std::size_t end = std::min(text.find('\n', pos), next_return);
    if (end == std::string_view::npos) {
      line = text.substr(pos);
      pos = text.size();
      return true;
    }
    line = text.substr(pos, end - pos);
    const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    pos = end + (pair ? 2 : 1);
    return true;
  }
};

// A line holds a point unless it is a comment ('#' first) or shorter than
// min_point_line_length, its length counted up to its first NUL.
bool is_data_line(std::string_view line) {
  const std::string_view head = line.substr(0, min_point_line_length);
  return head.size() == min_point_line_length && head.find('\0') == std::string_view::npos &&
         line[0] != '#';
}

// Reads x, y and z from a data line into `held`, stopping at the first
// coordinate that is not a number, so that it and the later ones keep their
// values. False when a number does not fit a finite double.
bool read_coordinates(std::string_view line, std::array<double, 3>& held) {
  std::size_t pos = 0;
  for (double& coordinate : held) {
    const number_read number = read_number(line, pos, decimal_number);
    if (number.kind == number_kind::none) return true;
    if (number.kind == number_kind::out_of_range) return false;
    coordinate = number.value;
    pos = number.end;
  }
  return true;
}

// A path whose last point equals its first gains one point: the second point
// mirrored through the first, placed before the closing point, so the path
// leaves and returns to the start in the same direction. Computed as
// first - (second - first), with the closing point moved up first, so that a
// single point gets a zero offset.
void close_path(std::vector<point>& points) {
  const std::size_t last = points.size() - 1;
  points.push_back(points[last]);
  const double dx = points[1].x - points[0].x;
  const double dy = points[1].y - points[0].y;
  const double dz = points[1].z - points[0].z;
  points[last] = {points[0].x - dx, points[0].y - dy, points[0].z - dz};
}

bool is_closed(const std::vector<point>& points) {
  const point& first = points.front();
  const point& last = points.back();
  return last.x == first.x && last.y == first.y && last.z == first.z;
}

}  // namespace

int count_control_points(std::string_view text) {
  line_reader lines{text};
  std::string_view line;
  int count = 0;
  while (count <= max_control_points && lines.next(line)) {
    if (is_data_line(line)) ++count;
  }
  return count;
}

std::optional<control_point_list> read_points(std::string_view text, int count) {
  control_point_list result;
  if (count > 0) result.points.reserve(static_cast<std::size_t>(count) + 1);
  line_reader lines{text};
  std::string_view line;
  std::array<double, 3> held{0.0, 0.0, 0.0};
  while (std::ssize(result.points) < count && lines.next(line)) {
    if (!is_data_line(line)) continue;
    if (!read_coordinates(line, held)) return std::nullopt;
    result.points.push_back({held[0], held[1], held[2]});
  }
  if (!result.points.empty() && is_closed(result.points)) {
    close_path(result.points);
    if (!is_finite(result.points[result.points.size() - 2])) return std::nullopt;
    result.closed = true;
  }
  return result;
}

result<control_point_list> read_point_file(const std::string& file,
                                           const point_count_refusals& refusals) {
  std::optional<std::string> text = read_whole_file(file);
  if (!text) return file_failure(message_kind::cannot_open_point_file, file);
  const int count = count_control_points(*text);
  if (count > max_control_points) return refusals.too_many;
  if (count < refusals.minimum) return refusals.too_few;
  std::optional<control_point_list> points = read_points(*text, count);
  if (!points) return number_out_of_range(file);
  return std::move(*points);
}
