#pragma once

// Where the camera's location and look_at vectors stand in a scene template,
// and the template cut into the constant pieces around them.

#include "common/failure.h"

#include <cstddef>
#include <string_view>

// The two sections of the camera block. Lines and columns count from 1; the
// offsets index the template text from 0.
struct camera_section {
  int begin_location = 0;      // line of the keyword "location"
  int begin_location_pos = 0;  // column of its first letter
  int end_location = 0;        // line of the '>' closing the location vector
  int end_location_pos = 0;    // column of that '>'
  int begin_look_at = 0;       // line of the keyword "look_at"
  int begin_look_at_pos = 0;   // column of its first letter
  int end_look_at = 0;         // line of the '>' closing the look_at vector
  int end_look_at_pos = 0;     // column of that '>'

  std::size_t location_offset = 0;  // first letter of "location"
  std::size_t location_end_offset = 0;
  std::size_t look_at_offset = 0;  // first letter of "look_at"
  std::size_t look_at_end_offset = 0;
};

// Finds the camera section of `text` (line breaks are "\n"), read as POV-Ray
// reads it from its start, so that nothing inside a comment ("//" to the end
// of the line, "/* */" nested) or a string literal counts: the first word
// "camera", after it the word "location", the '<' that must follow it (only
// white space and comments between) and the '>' closing that vector, the first
// outside parentheses, comments and strings; then the same for "look_at". A
// word matches in any case, and only as a whole word: no letter, digit or '_'
// directly before or after it. Fills `section`, or returns the failure naming
// the first item missing.
status scan_camera(std::string_view text, camera_section& section);

// The template text of a frame script without its two vectors: every frame is
// before_location, the location text, between, the look_at text, after_look_at,
// and one more line break when final_line_break is set.
struct template_pieces {
  std::string_view before_location;  // up to the location keyword
  std::string_view between;          // after the location's '>', up to the look_at keyword
  std::string_view after_look_at;    // after the look_at's '>', to the end
  // A template that goes on past the look_at's closing line is copied line by
  // line up to its end, and the copy of the last line (the empty one after a
  // final line break, or one without a break) gains a line break of its own.
  bool final_line_break = false;
};

// Cuts `text` around the sections that scan_camera found in it.
template_pieces split_template(std::string_view text, const camera_section& section);
