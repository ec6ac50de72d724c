#pragma once

// Numbers in text, read by one reader under one of two grammars (the rows
// below): the decimal grammar of the point file and of every long option's
// value, and the count form of the -f and -p switches. Both take an optional
// sign first.

#include "common/limits.h"
#include "common/point.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How a number is read: the rows of read_number.
struct number_grammar {
  bool skips_space;     // leading white space (as isspace in the "C" locale) is passed over
  bool decimal;         // strtod's decimal form (digits, '.', exponent), correctly rounded;
                        // else digits only
  bool needs_digits;    // no digit is no number; else no digit reads as 0
  long digits_ceiling;  // digits-only form: the magnitude held at, so an overlong number
                        // still reads out of range; unused by the decimal form
};

// A coordinate of a point file and the value of a long option: strtod's
// decimal form without its hexadecimal, infinity and NaN forms, after leading
// white space, the exponent read only when a digit follows the 'e' ("1e" is
// 1 with "e" after it). A number too small for a double reads as 0.
inline constexpr number_grammar decimal_number{true, true, true, 0};

// The value of -f and -p: the digits right after the letter, the rest of the
// switch ignored ("-f12abc" is 12, "-f" and "-fabc" are 0), held just outside
// the 16-bit range.
inline constexpr number_grammar switch_count{false, false, false, long{max_count} + 2};

enum class number_kind { none, value, out_of_range };

// One number read from text.
struct number_read {
  number_kind kind = number_kind::none;  // out_of_range: too large for a double
  double value = 0.0;
  std::size_t end = 0;  // just after the number, where the text goes on
};

// Reads one number at `at` of `text` by `grammar`.
number_read read_number(std::string_view text, std::size_t at, const number_grammar& grammar);

// The whole of `text` as one finite decimal number (decimal_number, with no
// white space around it), or nothing.
std::optional<double> read_decimal(std::string_view text);

// The whole of `text` as a decimal number (read_decimal) that is a whole
// number from 1 to `largest`, or nothing ("3", "+3", "3.0" and "3e0" are 3).
std::optional<int> read_whole_count(std::string_view text, int largest);

// A vector typed on the command line: three numbers separated by commas,
// each of the decimal grammar with blanks around it allowed, and nothing else
// ("0,1,0", "-2.5, .5, 1e3"). Nothing for any other text or for a number that
// does not fit a finite double.
std::optional<point> read_vector(std::string_view text);

// POV-Ray takes a camera angle above this and below the half turn.
inline constexpr double least_camera_angle = 0.0;
inline constexpr double camera_angle_bound = 180.0;

// Writes `angle` into `text` as the frames write a number (coordinate text)
// and tells whether POV-Ray takes that text as a camera angle: an angle just
// below the bound may be written as the bound itself.
bool camera_angle_text(double angle, std::string& text);
