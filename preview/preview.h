#pragma once

// The plane preview: control points and path drawn on the terminal.

#include <span>

#include "common/point.h"

// Shows the path (and the target path's positions, when given) projected on
// plane `view` (1 xy, 2 xz, 3 yz) on the controlling terminal and waits for a
// key. Returns at once, drawing nothing, when there is no usable terminal.
void show_plane_preview(int view, std::span<const point> control_points,
                        std::span<const point> position, std::span<const point> target = {});
