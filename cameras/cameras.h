#pragma once

// Every frame's camera, computed once for the writers: where it stands and the
// point it looks at, under every camera option (the default rules, a fixed
// look_at, a look point further along the path, a target path, a loop).

#include "common/failure.h"
#include "common/point.h"
#include "spline/camera_path.h"

#include <string>
#include <vector>

// The camera of one frame: where it stands and the point it looks at (the
// look_at is not written when the run has a fixed look_at text).
struct frame_camera {
  point location;
  point look_at;
};

// Where the cameras look, beyond the path itself.
struct look_rule {
  bool fixed_look_at = false;  // -l: the look_at text is written as typed; no point computed
  double ahead = 0.0;          // look this far along the path by arc length; 0: not
  std::string target_file;     // the target path's point file, named in messages; empty: none
  std::string point_file;      // the point file, named when a vector would not be finite
};

// One camera for each of the first `frames` positions of `path.camera` (the
// frames of the run; a closed path's last position only closes the loop), at
// its path position, looking
// - with a fixed look_at (-l): nowhere computed;
// - with a target path: at the target's position of the same index;
// - with rule.ahead > 0: at the point that far further along the path
//   (wrapping on a closed path, straight on past an open path's end);
// - otherwise by the default rules: at the next frame's position, the last
//   frame continuing the last step (a single frame looking along the last two
//   control points, a loop's last frame at the closing position), a position
//   closer than 1e-5 to the camera giving way to the next one far enough away,
//   else to the continuation of the last move that was.
// Fails with the out-of-range message when a vector would not be finite; by
// the default rules, when a camera has no position far enough to look at
// (the path has no length); with a target or a look point ahead, naming the
// frame, when a look point comes within 1e-5 of its camera (POV-Ray refuses
// such a camera).
status cameras_of_run(const run_path& path, int frames, const look_rule& rule,
                      std::vector<frame_camera>& cameras);
