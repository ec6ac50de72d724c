/*
 * Cuts text into lines, names and UTF-8 pieces, and writes numbers as text. The line splitter
 * keeps its place between calls, and rewriting line ends is one loop over it. The file name
 * functions share one search for the start of the file part, so a dot in a directory name is not
 * taken for an extension. Coordinates, points and angles go through one number writer, so they
 * read alike wherever they appear.
 */
#include "common/text.h"

#include "common/limits.h"
#include "common/point.h"

#include <algorithm>
#include <charconv>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the UTF-8 sequence that `lead` begins; 1 for ASCII and for a
// byte that cannot begin a longer sequence.
std::size_t utf8_sequence_length(char lead) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and fail these
  // comparisons.
  auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF7) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  if (byte >= 0xC0) return 2;
  return 1;
}

// A UTF-8 sequence has at most three bytes after its first.
constexpr std::size_t max_utf8_continuations = 3;

}  // namespace

line_splitter::line_splitter(std::string_view all) : text(all), next_return(all.find('\r')) {}

bool line_splitter::next(std::string_view& line) {
  if (pos >= text.size()) return false;
  // With no carriage return left, next_return is npos, the largest value, so this search is not
  // repeated and the min below picks the line feed.
  if (next_return < pos) next_return = text.find('\r', pos);
  const std::size_t end = std::min(text.find('\n', pos), next_return);
  had_end = end != std::string_view::npos;
  if (!had_end) {
    line = text.substr(pos);
    pos = text.size();
    return true;
  }
  line = text.substr(pos, end - pos);
  // In "\r\r\n" the first return is followed by another return and ends a line alone; the second
  // takes the line feed with it.
  const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  pos = end + (pair ? 2 : 1);
  return true;
}

std::string with_line_feeds(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  line_splitter lines(text);
  std::string_view line;
  while (lines.next(line)) {
    result.append(line);
    if (lines.ended()) result.push_back('\n');
  }
  return result;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::size_t file_part_start(std::string_view name) {
  std::size_t separator = name.find_last_of(directory_separators);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool file_part_has_dot(std::string_view name) {
  return name.find('.', file_part_start(name)) != std::string_view::npos;
}

std::string_view name_before_dot(std::string_view name) {
  // Without a dot find gives npos, and substr then keeps the whole name.
  return name.substr(0, name.find('.', file_part_start(name)));
}

std::size_t utf8_cut_length(std::string_view text, std::size_t length) {
  if (length >= text.size()) return text.size();
  // Walk back over the continuation bytes the cut would leave behind, to the
  // byte that may have begun their sequence.
  std::size_t start = length;
  while (start > 0 && length - start < max_utf8_continuations &&
         is_utf8_continuation(text[start])) {
    --start;
  }
  // Cutting "a\xe2\x82\xac" at 3 walks back to index 1, whose lead byte wants 3 bytes where only 2
  // fit, so the cut moves to 1. A stray continuation byte counts as length 1 and leaves the cut
  // where it was.
  bool splits = start < length && utf8_sequence_length(text[start]) > length - start;
  return splits ? start : length;
}

std::string positive_digits(int num) { return num > 0 ? std::to_string(num) : std::string(); }

void append_coordinate_text(std::string& out, double value) {
  // %.15g: the shortest of positional and exponent form, trailing zeros dropped.
  char buffer[32];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // to_chars writes no terminating null, so result.ptr is what marks the end of the digits.
  out.append(buffer, result.ptr);
}

std::string degrees_text(double degrees) {
  std::string text;
  append_coordinate_text(text, degrees);
  return text + (degrees == 1.0 ? " degree" : " degrees");
}

std::string zero_padded(int num, int width) {
  std::string digits = positive_digits(num);
  // Without the clamp a negative width would become a huge unsigned count. Width 4 turns 7 into
  // "0007" and 0, which has no digits, into "0000"; a longer number is kept whole.
  const auto wanted = static_cast<std::size_t>(std::max(width, 0));
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
  return digits;
}

void append_point_text(std::string& out, const point& p) {
  append_coordinate_text(out, p.x);
  out += ", ";
  append_coordinate_text(out, p.y);
  out += ", ";
  append_coordinate_text(out, p.z);
}
