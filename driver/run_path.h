#pragma once

// The run's path from its control points and camera options: the refusals
// that need the point file read, the target path, the sampling.

#include "common/failure.h"
#include "driver/command_line.h"
#include "input/point_file.h"
#include "script/frame_name.h"
#include "spline/bspline.h"
#include "spline/camera_path.h"

// Builds the camera path (and the target path, read from its file), sampled
// at the plan's positions, for a run whose control points are read. Refuses an
// --ease that leaves no cruising step, --loop on an open path or with no more
// distinct points than the degree, and a target file the point reader cannot
// use, and a path out of the range of doubles; with --through, neighbouring
// points that coincide (naming the line) and points the interpolation cannot
// reach; with --keys, keys outside the frames, not increasing, on a loop's
// seam or in the target file (naming the line), and ease ramps that reach
// past a key; nothing is written before. `progress` is told how far the
// computation of each path has come.
result<run_path> make_run_path(const run_settings& settings, const control_point_list& control,
                               const frame_plan& plan, const spline_progress& progress);
