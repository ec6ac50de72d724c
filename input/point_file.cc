#include "input/point_file.h"

#include "common/file_io.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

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

// White space as isspace classifies it in the "C" locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

enum class number_kind { none, value, out_of_range };

struct number_read {
  number_kind kind = number_kind::none;
  double value = 0.0;
  std::size_t end = 0;  // where the next number starts
};

// Where the digits of a decimal number lie, as found by scan_decimal.
struct decimal_token {
  std::size_t begin = 0;  // first character after the sign
  std::size_t end = 0;
  std::size_t int_begin = 0, int_end = 0;    // digits before the point
  std::size_t frac_begin = 0, frac_end = 0;  // digits after the point
  std::size_t exp_digits = 0;                // first exponent digit, or 0 for none
  bool exp_negative = false;
};

// Scans digits with an optional '.', then an exponent only when at least one
// digit follows the 'e' (so "1e" is the number 1). False when no digit.
bool scan_decimal(std::string_view s, std::size_t i, decimal_token& tok) {
  tok.begin = tok.int_begin = i;
  i = tok.int_end = skip_digits(s, i);
  tok.frac_begin = tok.frac_end = i;
  if (i < s.size() && s[i] == '.') {
    tok.frac_begin = i + 1;
    tok.frac_end = skip_digits(s, i + 1);
    if (tok.frac_end > tok.frac_begin || tok.int_end > tok.int_begin) i = tok.frac_end;
  }
  if (tok.int_end == tok.int_begin && tok.frac_end == tok.frac_begin) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negative = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && is_digit(s[j])) {
      tok.exp_digits = j;
      tok.exp_negative = negative;
      i = skip_digits(s, j);
    }
  }
  tok.end = i;
  return true;
}

// True when a number that did not fit a double was too large rather than too
// small: its decimal order of magnitude (position of the leading nonzero digit
// plus the exponent) is positive. The sums saturate, so any length is safe.
bool is_overflow(std::string_view s, const decimal_token& tok) {
  constexpr std::int64_t saturation = 1'000'000'000'000;
  std::int64_t exponent = 0;
  if (tok.exp_digits != 0) {
    for (std::size_t i = tok.exp_digits; i < tok.end && exponent < saturation; ++i) {
      exponent = exponent * 10 + (s[i] - '0');
    }
    if (tok.exp_negative) exponent = -exponent;
  }
  for (std::size_t i = tok.int_begin; i < tok.int_end; ++i) {
    if (s[i] != '0') return static_cast<std::int64_t>(tok.int_end - i) + exponent > 0;
  }
  for (std::size_t i = tok.frac_begin; i < tok.frac_end; ++i) {
    if (s[i] != '0') return -static_cast<std::int64_t>(i - tok.frac_begin) + exponent > 0;
  }
  return false;
}

// Reads one decimal number at `i` the way strtod reads one (leading white
// space, optional sign, correctly rounded), but without hexadecimal, infinity
// or NaN forms.
number_read read_number(std::string_view s, std::size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  decimal_token tok;
  if (!scan_decimal(s, i, tok)) return {};
  number_read result;
  result.end = tok.end;
  double magnitude = 0.0;
  const char* first = s.data() + tok.begin;
  const auto [ptr, ec] = std::from_chars(first, s.data() + tok.end, magnitude);
  if (ec == std::errc::result_out_of_range) {
    if (is_overflow(s, tok)) {
      result.kind = number_kind::out_of_range;
      return result;
    }
    magnitude = 0.0;  // underflow rounds to zero
  } else if (ec != std::errc() || ptr != s.data() + tok.end) {
    return {};
  }
  result.kind = number_kind::value;
  result.value = negative ? -magnitude : magnitude;
  return result;
}

// Reads x, y and z from a data line into `held`, stopping at the first
// coordinate that is not a number, so that it and the later ones keep their
// values; `pos` ends after the last number read. The count of numbers read,
// or -1 when a number does not fit a finite double.
int read_coordinates(std::string_view line, std::array<double, 3>& held, std::size_t& pos) {
  pos = 0;
  int read = 0;
  for (double& coordinate : held) {
    const number_read number = read_number(line, pos);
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

std::optional<point> read_vector(std::string_view text) {
  std::array<double, 3> coordinates{};
  std::size_t pos = 0;
  for (std::size_t k = 0; k < coordinates.size(); ++k) {
    const number_read number = read_number(text, pos);
    if (number.kind != number_kind::value) return std::nullopt;
    coordinates[k] = number.value;
    pos = number.end;
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const bool last = k + 1 == coordinates.size();
    if (last ? pos != text.size() : pos >= text.size() || text[pos] != ',') return std::nullopt;
    ++pos;
  }
  return point{coordinates[0], coordinates[1], coordinates[2]};
}

int count_control_points(std::string_view text) {
  line_reader lines{text};
  std::string_view line;
  int count = 0;
  while (count <= max_control_points && lines.next(line)) {
    if (is_data_line(line)) ++count;
  }
  return count;
}

std::optional<control_point_list> read_points(std::string_view text, int count, bool with_keys) {
  control_point_list result;
  if (count > 0) result.points.reserve(static_cast<std::size_t>(count) + 1);
  line_reader lines{text};
  std::string_view line;
  std::array<double, 3> held{0.0, 0.0, 0.0};
  int line_number = 0;
  while (std::ssize(result.points) < count && lines.next(line)) {
    ++line_number;
    if (!is_data_line(line)) continue;
    std::size_t pos = 0;
    const int read = read_coordinates(line, held, pos);
    if (read < 0) return std::nullopt;
    if (with_keys && read == 3) {
      const number_read key = read_number(line, pos);
      if (key.kind == number_kind::out_of_range) return std::nullopt;
      if (key.kind == number_kind::value) {
        result.keys.push_back({result.points.size(), key.value, line_number});
      }
    }
    result.points.push_back({held[0], held[1], held[2]});
    result.line.push_back(line_number);
  }
  if (!result.points.empty() && is_closed(result.points)) {
    close_path(result.points);
    // The inserted point stands before the closing one and has no line.
    result.line.insert(result.line.end() - 1, 0);
    if (!result.keys.empty() && result.keys.back().point == result.points.size() - 2) {
      result.keys.back().point += 1;
    }
    if (!is_finite(result.points[result.points.size() - 2])) return std::nullopt;
    result.closed = true;
  }
  return result;
}

status read_point_file(const std::string& file, const point_count_refusals& refusals,
                       control_point_list& control, bool with_keys) {
  std::optional<std::string> text = read_whole_file(file);
  if (!text) return file_failure(message_kind::cannot_open_point_file, file);
  const int count = count_control_points(*text);
  if (count > max_control_points) return refusals.too_many;
  if (count < refusals.minimum) return refusals.too_few;
  std::optional<control_point_list> points = read_points(*text, count, with_keys);
  if (!points) return number_out_of_range(file);
  control = std::move(*points);
  return std::nullopt;
}
