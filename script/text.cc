/*
 * Finds keywords without regard to ASCII case and writes numbers as script text. The coordinate
 * functions all go through append_coordinate_text, so a number looks the same wherever it is used.
 */
#include "script/text.h"

#include <charconv>

#include "common/point.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::size_t search(std::string_view text, std::string_view pattern) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (j < pattern.size() && i < text.size()) {
    j = upper(text[i]) == upper(pattern[j]) ? j + 1 : 0;
    ++i;
  }
  // When nothing is found, i has reached the text's length; an empty pattern gives 0.
  return j == pattern.size() ? i - pattern.size() : i;
}

std::string int_to_str(int num) { return num > 0 ? std::to_string(num) : std::string(); }

void append_coordinate_text(std::string& out, double value) {
  // %.15g: the shortest of positional and exponent form, trailing zeros dropped.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // to_chars writes no terminating zero, so the end comes from result.ptr.
  out.append(buffer, result.ptr);
}

void append_point_text(std::string& out, const point& p) {
  append_coordinate_text(out, p.x);
  out += ", ";
  append_coordinate_text(out, p.y);
  out += ", ";
  append_coordinate_text(out, p.z);
}

std::string coordinate_text(double value) {
  std::string text;
  append_coordinate_text(text, value);
  return text;
}
