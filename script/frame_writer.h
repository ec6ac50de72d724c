#pragma once

// The frame scripts: one copy of the scene template per frame, with the
// camera's location and look_at vectors replaced.

#include "common/console.h"
#include "common/failure.h"
#include "common/point.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct frame_job {
  std::string_view template_text;           // the scene template as read from template_file
  frame_plan plan;                          // the frames: their count, positions and names
  std::string static_look_at;               // text given with -l, or empty
  std::string point_file;                   // named in the out-of-range message
  std::span<const point> position;          // the path positions, plan.num_positions of them
  std::span<const point> control_points{};  // the control points (a closed path's extra one
                                            // included): a single frame looks along the last two
  bool loop = false;  // closed as one seamless loop: the last frame looks at the closing position
};

// The template cut around its camera's two vectors, DOS line ends read as
// plain ones; `storage` holds the text the pieces point into when it had to
// change. Fails when the template has no camera section.
status cut_template(std::string_view template_text, std::string& storage, template_pieces& pieces);

// The camera of one frame: where it stands and the point it looks at (the
// look_at is not written when the job has a fixed look_at text).
struct frame_camera {
  point location;
  point look_at;
};

// The cameras of the job's frames by the default rules: each frame at its path
// position, looking at the next frame's position (the last one continuing the
// last step, or on a loop looking at the closing position), a position too
// close to the camera giving way to one far enough.
// Fails with the out-of-range message when a vector would not be finite.
status compute_frame_cameras(const frame_job& job, std::vector<frame_camera>& cameras);

// The progress line of frames being written: "Generating frame #" once, then
// each frame's number written over the one before, and a line break at the
// end.
class frame_progress {
 public:
  explicit frame_progress(console& out);
  // Shows `frame` in place of the number before; false when standard output
  // has failed.
  bool show(int frame);
  // Ends the line.
  void finish();

 private:
  console& out_;
  std::size_t shown_ = 0;  // the digits standing after the '#'
};

// Writes one frame script per camera: the template pieces around its vectors,
// named as the job's plan names the frames; prints
// the progress line. A frame that cannot be written ends the job; frames
// written before it stay.
status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras, console& out);

// cut_template, compute_frame_cameras, then write_frame_scripts: a template
// without a camera section or a look_at point that overflows fails before any
// frame is written.
status make_frame_scripts(const frame_job& job, console& out);
