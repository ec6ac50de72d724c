#pragma once

// The cameras of a run, for every camera option: the default rules, a fixed
// look_at, a look point further along the path, a target path, a loop.

#include "common/failure.h"
#include "script/frame_writer.h"
#include "spline/camera_path.h"

#include <vector>

// Where the cameras look, beyond the path itself.
struct look_rule {
  double ahead = 0.0;       // look this far along the path by arc length; 0: not
  std::string target_file;  // the target path's point file, named in messages; empty: none
};

// One camera per frame of `job` (whose positions and closedness are those of
// `path.camera`): at its path position, looking
// - with a fixed look_at text (-l): nowhere computed;
// - with a target path: at the target's position of the same index;
// - with rule.ahead > 0: at the point that far further along the path
//   (wrapping on a closed path, straight on past an open path's end);
// - otherwise by compute_frame_cameras' default rules (on a loop, which
//   `job.loop` marks, the last frame looks at the first frame's position).
// Fails, naming the frame, when a computed look point comes within 1e-5 of its
// camera (POV-Ray refuses such a camera), and with the out-of-range message
// when a look point is not finite.
status cameras_of_run(const frame_job& job, const run_path& path, const look_rule& rule,
                      std::vector<frame_camera>& cameras);

// The message for frame `frame` (from 1) whose camera meets its look_at point.
failure camera_meets_look_at(int frame);
