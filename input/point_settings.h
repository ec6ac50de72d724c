#pragma once

// Named settings on a point file's line: with --keys, the words NAME=VALUE
// after a line's numbers, each keying a camera setting at that line's point.

#include "common/messages.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The settings a point may carry.
enum class setting_name {
  angle,  // the horizontal field of view, in degrees, inside (0, 180) as frames write it
  roll,   // degrees the picture turns about its view, positive leaning its up to its right
};

inline constexpr std::size_t setting_name_count = 2;

// The name of a setting as written on a line.
std::string_view setting_word(setting_name name);

// One setting read from a line.
struct point_setting {
  std::size_t point = 0;  // index in control_point_list::points
  setting_name name = setting_name::angle;
  double value = 0.0;
  int line = 0;  // the line of the file, from 1
};

// Reads the settings among the blank-separated words of `tail` (a data
// line's text after its numbers) into `settings` for point `point` of line
// `line`. A word holding '=' is a setting: its name (before the first '=',
// any case) one of setting_word's, its value (after it) one decimal number
// (decimal_number, nothing around it) that fits a double, inside the
// setting's range, and no name twice on a line. Without `with_keys` only a
// word that starts with a setting's name and '=' counts, and is refused.
// Other words are passed over, as text after the numbers always was. The
// refusal's message (every one names the file and the line), or nothing.
std::optional<message_kind> read_point_settings(std::string_view tail, std::size_t point, int line,
                                                bool with_keys,
                                                std::vector<point_setting>& settings);
