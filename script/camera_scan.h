#pragma once

// Where the camera's location and look_at vectors stand in a scene template,
// and the template cut into the constant pieces around them.

#include "common/failure.h"

#include <cstddef>
#include <optional>
#include <string_view>

// Where one section of the camera block stands: its keyword and the '>'
// closing its vector, as offsets into the template text from 0.
struct section_span {
  std::size_t begin_offset = 0;  // the keyword's first letter
  std::size_t end_offset = 0;    // the '>' closing the vector
};

// Where the camera block's own lens settings stand, each the last of its
// kind directly inside the block (inside no nested block), as offsets into
// the template text from 0.
struct camera_lens_places {
  // The plain number after the last word "angle": its first and last
  // character; nothing when there is none or it is an expression.
  std::optional<section_span> angle{};
  // The last word "focal_point" and the '>' closing its vector.
  std::optional<section_span> focal_point{};
  bool aperture = false;      // the block has the word "aperture"
  bool blur_samples = false;  // the block has the word "blur_samples"
};

// Where a statement may go in front of the camera block, its two sections and
// the places of its lens settings.
struct camera_section {
  // In front of the word "camera", or when it stands inside brackets (an
  // array of cameras) in front of the directive holding them: where POV-Ray
  // reads a directive as a statement of its own.
  std::size_t statement_offset = 0;
  section_span location;
  section_span look_at;
  camera_lens_places lens{};
};

// The template text of a frame script without its two vectors: every frame is
// before_location, the location text, between, the look_at text, after_look_at,
// and one more line break when final_line_break is set.
struct template_pieces {
  std::string_view before_location;  // up to the location keyword
  std::string_view between;          // after the location's '>', up to the look_at keyword
  std::string_view after_look_at;    // after the look_at's '>', to the end
  std::size_t statement_offset = 0;  // camera_section's, inside before_location
  // A template that goes on past the look_at's closing line is copied line by
  // line up to its end, and the copy of the last line (the empty one after a
  // final line break, or one without a break) gains a line break of its own.
  bool final_line_break = false;
  camera_lens_places lens{};  // camera_section's, as offsets from before_location's start
};

// POV-Ray's horizontal field of view in degrees for a camera that sets no
// angle: its documentation gives the default camera's angle as about 67.380
// degrees (a direction of length 1 and a picture 4/3 wide: 2 atan(2/3)).
inline constexpr double default_camera_angle = 67.380;

// What the writers need of a template, found in one scan of its text (line
// breaks are "\n"), read as POV-Ray reads it from its start, so that nothing
// inside a comment ("//" to the end of the line, "/* */" nested) or a string
// literal counts.
struct template_scan {
  // The camera section: the first word "camera", after it the word
  // "location", the '<' that must follow it (only white space and comments
  // between) and the '>' closing that vector, the first outside parentheses,
  // comments and strings; then the same for "look_at". A word matches in any
  // case, and only as a whole word: no letter, digit or '_' directly before or
  // after it. `camera` holds the failure naming the first item missing.
  status camera;
  camera_section section;
  // The horizontal field of view, in degrees, of that camera: the plain
  // number (digits with an optional sign, point and exponent, not part of an
  // expression) after the last word "angle" directly inside the block of the
  // first word "camera"; default_camera_angle when there is none, when the
  // angle is an expression, or when it lies outside the 0 to 180 degrees
  // POV-Ray accepts.
  double camera_angle = default_camera_angle;
};

// Scans `text` once for its camera section and its camera's field of view.
template_scan scan_template(std::string_view text);

// Cuts `text` around the camera sections that scan_template found in it.
template_pieces split_template(std::string_view text, const camera_section& section);
