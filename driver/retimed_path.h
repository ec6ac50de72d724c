#pragma once

// The run's path retimed for --turn-limit: the same curve, its positions
// moved along it so that the view towards the next position turns by no
// more than the limit in any frame.

#include "common/failure.h"
#include "spline/camera_path.h"

// Moves the positions of `path` (measured, with its distances) along its
// curve by aim/turn_limit.h's limit_turns, keeping the first and last
// position exactly, and their distances and parameters (when the path has
// them) with them. Refuses, naming the limit and how far the view turns,
// when the frames are too few. A path of no length is left as it is.
status limit_view_turns(camera_path& path, double limit_degrees);
