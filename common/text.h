#pragma once

// Small text facilities shared by the readers, the writers, the batch file,
// the test scene and the command line: line ends, keyword comparison, file
// parts of names, UTF-8 cuts, digit and coordinate text.

#include <cstddef>
#include <string>
#include <string_view>

// Splits a text into lines at the line ends that every reader of the program
// takes: a line feed, a carriage return with a line feed after it (DOS), or a
// lone carriage return (old Mac files). A last line without a line end
// counts like any other.
class line_splitter {
 public:
  explicit line_splitter(std::string_view text);

  // The next line, without its line end, into `line`; false past the last.
  bool next(std::string_view& line);

  // Whether the line `next` gave last had a line end.
  bool ended() const { return had_end; }

 private:
  std::string_view text;
  std::size_t pos = 0;
  // The first carriage return at or after `pos`, looked for again only once
  // passed, so that text without any is searched for one once.
  std::size_t next_return;
  bool had_end = false;
};

// The text with every line end (as line_splitter takes them) as one line feed.
std::string with_line_feeds(std::string_view text);

// True when `a` and `b` are the same text but for the case of the letters a-z.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The index at which the file part of `name` begins: just after its last '/'
// or '\', or 0 when it has neither.
std::size_t file_part_start(std::string_view name);

// True when the file part of `name` holds a '.'.
bool file_part_has_dot(std::string_view name);

// `name` without its extension: the directory part whole, the file part up to
// its first '.' ("v1.2/a.b.pov" gives "v1.2/a").
std::string_view name_before_dot(std::string_view name);

// Where a cut of `text` after `length` bytes falls so that it splits no UTF-8
// sequence: `length`, or the start of the sequence it would split. A length
// at or beyond the end gives text.size().
std::size_t utf8_cut_length(std::string_view text, std::size_t length);

// The decimal digits of `num`; zero and negative numbers give the empty text.
std::string positive_digits(int num);

// positive_digits(num) with zeros in front up to `width` characters.
std::string zero_padded(int num, int width);

// Appends a coordinate as it appears in a scene script to `out`: general
// notation with 15 significant digits ("1", "-2.5", "0.333333333333333",
// "1e-05", "1e+15").
void append_coordinate_text(std::string& out, double value);

// An angle as a message states it: the number as a coordinate is written,
// then "degree" for exactly 1 and "degrees" otherwise ("1 degree",
// "0.5 degrees").
std::string degrees_text(double degrees);

struct point;

// Appends the three coordinates of `p` as a scene script writes them inside
// a vector: "x, y, z".
void append_point_text(std::string& out, const point& p);
