#pragma once

// The frame scripts: one copy of the scene template per frame, with the
// camera's location and look_at vectors replaced.

#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/failure.h"
#include "common/point.h"

struct frame_job {
  std::string_view template_text;  // the scene template as read from script_file
  std::string script_file;         // the template's name (frame names derive from it)
  std::string override_file;       // base name given with -o, or empty
  std::string static_look_at;      // text given with -l, or empty
  std::string point_file;          // named in the out-of-range message
  std::span<const point> position; // the path positions
  bool closed = false;             // the last position only closes the loop
  std::span<const point> control_points{};  // the control points (a closed path's extra one
                                            // included): a single frame looks along the last two
};

// Writes every frame script of the job and prints the progress line. A failure
// (a template without a camera section, a frame that cannot be written, a
// look_at point that overflows) ends the job; frames written before it stay.
status do_script(const frame_job& job, console& out);
