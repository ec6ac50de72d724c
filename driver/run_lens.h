#pragma once

// The run's keyed lens: the settings of the point file's lines anchored where
// the path meets their points, and the lens options, applied to the frames'
// cameras once they are computed.

#include "cameras/camera_lens.h"
#include "cameras/cameras.h"
#include "common/failure.h"
#include "driver/command_line.h"
#include "input/point_file.h"

#include <vector>

// The settings the point file's lines carry, each anchored at its point.
struct point_lens {
  std::vector<setting_anchor> angle;
  std::vector<setting_anchor> roll;
  int first_roll_line = 0;  // the line of the first roll, named when a roll cannot be made
};

// The anchors of `control`'s settings on a run of `frames` frames: a keyed
// point at its key; the first point, unkeyed, at frame 1 and the last at the
// last frame; any other at the frame nearest to it between the keys (or ends)
// of the points around it.
point_lens anchors_of_points(const control_point_list& control, int frames);

// True when the run keys a roll, which turns the level up vectors (so that
// a roll implies --level).
inline bool rolls(const point_lens& lens) { return !lens.roll.empty(); }

// Sets the frames' lenses (none without lens settings) and rolls the
// cameras' skies by the run's keyed settings, --dolly-zoom and --focus
// (apply_lens), the dolly zoom starting from `template_angle` where
// no angle is keyed at frame 1. A roll needs the views: refused, naming the
// point file and the line of the first roll, with a -l text that is not
// three numbers.
status apply_run_lens(const run_settings& s, const point_lens& lens, double template_angle,
                      std::vector<frame_camera>& cameras, std::vector<frame_lens>& lenses);
