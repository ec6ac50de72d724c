#include "common/numbers.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

// White space as isspace classifies it in the "C" locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  return i;
}

// Where the digits of a decimal number lie, as found by scan_decimal.
struct decimal_token {
  std::size_t begin = 0;  // first character after the sign
  std::size_t end = 0;
  std::size_t int_begin = 0, int_end = 0;    // digits before the point
  std::size_t frac_begin = 0, frac_end = 0;  // digits after the point
  std::size_t exp_digits = 0;                // first exponent digit, or 0 for none
  bool exp_negative = false;
};

// Scans an exponent at `i` ('e' or 'E', an optional sign, digits) into `tok`
// when at least one digit follows the 'e'; where the number ends.
std::size_t scan_exponent(std::string_view s, std::size_t i, decimal_token& tok) {
  if (i >= s.size() || (s[i] != 'e' && s[i] != 'E')) return i;
  std::size_t j = i + 1;
  const bool negative = j < s.size() && s[j] == '-';
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  if (j >= s.size() || !is_digit(s[j])) return i;
  tok.exp_digits = j;
  tok.exp_negative = negative;
  return skip_digits(s, j);
}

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
  tok.end = scan_exponent(s, i, tok);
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

// The magnitude of a decimal number at `i` (after its sign), correctly
// rounded by from_chars.
number_read decimal_magnitude(std::string_view s, std::size_t i) {
  decimal_token tok;
  if (!scan_decimal(s, i, tok)) return {};
  number_read result;
  result.end = tok.end;
  const char* first = s.data() + tok.begin;
  const auto [ptr, ec] = std::from_chars(first, s.data() + tok.end, result.value);
  if (ec == std::errc::result_out_of_range) {
    if (is_overflow(s, tok)) {
      result.kind = number_kind::out_of_range;
      return result;
    }
    result.value = 0.0;  // underflow rounds to zero
  } else if (ec != std::errc() || ptr != s.data() + tok.end) {
    return {};
  }
  result.kind = number_kind::value;
  return result;
}

// The magnitude of the digits at `i`, held at `ceiling`.
number_read digits_magnitude(std::string_view s, std::size_t i, long ceiling) {
  const std::size_t end = skip_digits(s, i);
  long value = 0;
  for (std::size_t k = i; k < end; ++k) value = std::min(value * 10 + (s[k] - '0'), ceiling);
  const number_kind kind = end > i ? number_kind::value : number_kind::none;
  return {kind, static_cast<double>(value), end};
}

}  // namespace

number_read read_number(std::string_view text, std::size_t at, const number_grammar& grammar) {
  std::size_t i = grammar.skips_space ? skip_space(text, at) : at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  number_read number = grammar.decimal ? decimal_magnitude(text, i)
                                       : digits_magnitude(text, i, grammar.digits_ceiling);
  if (number.kind == number_kind::none && !grammar.needs_digits) {
    number = {number_kind::value, 0.0, i};
  }
  if (negative) number.value = -number.value;
  return number;
}

std::optional<double> read_decimal(std::string_view text) {
  if (text.empty() || is_space(text.front())) return std::nullopt;
  const number_read number = read_number(text, 0, decimal_number);
  if (number.kind != number_kind::value || number.end != text.size()) return std::nullopt;
  return number.value;
}

std::optional<int> read_whole_count(std::string_view text, int largest) {
  const std::optional<double> value = read_decimal(text);
  if (!value || *value < 1.0 || *value > largest || std::floor(*value) != *value) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

std::optional<point> read_vector(std::string_view text) {
  std::array<double, 3> coordinates{};
  std::size_t pos = 0;
  for (std::size_t k = 0; k < coordinates.size(); ++k) {
    const number_read number = read_number(text, pos, decimal_number);
    if (number.kind != number_kind::value) return std::nullopt;
    coordinates[k] = number.value;
    pos = skip_space(text, number.end);
    const bool last = k + 1 == coordinates.size();
    if (last ? pos != text.size() : pos >= text.size() || text[pos] != ',') return std::nullopt;
    ++pos;
  }
  return point{coordinates[0], coordinates[1], coordinates[2]};
}

bool camera_angle_text(double angle, std::string& text) {
  text.clear();
  append_coordinate_text(text, angle);
  const std::optional<double> written = read_decimal(text);
  return written && *written > least_camera_angle && *written < camera_angle_bound;
}
