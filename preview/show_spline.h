#pragma once

// The drawing of the plane preview, on any canvas.

#include "common/point.h"
#include "preview/canvas.h"
#include "preview/view_plane.h"

#include <cstddef>
#include <span>

// Draws `control_points` (blue circles, a dot at the first, green index
// labels), `position` (small white circles) and the positions of a target path
// when there is one (small yellow circles) projected on plane `view`, with
// a wider magenta ring round each control point of `keyed` (indices of
// `control_points`: the points that carry keys),
// stretched to fill `screen`, and waits for a key; each time the wait ends
// with screen_changed the picture is drawn again at the canvas's size then.
void show_spline(canvas& screen, view_plane view, std::span<const point> control_points,
                 std::span<const point> position, std::span<const point> target = {},
                 std::span<const std::size_t> keyed = {});
