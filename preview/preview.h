#pragma once

// The plane preview: control points and path drawn on the terminal.

#include "common/point.h"
#include "preview/view_plane.h"

#include <cstddef>
#include <span>

// Shows the control points and the path (and the target path's positions,
// when given; a ring round each control point of `keyed`, the points that
// carry keys) projected on plane `view` on the controlling terminal and waits
// for a key. Returns at once, drawing nothing, when there is no usable terminal.
void show_plane_preview(view_plane view, std::span<const point> control_points,
                        std::span<const point> position, std::span<const point> target = {},
                        std::span<const std::size_t> keyed = {});
