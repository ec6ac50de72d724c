#pragma once

// Graphics start-up and the drawing of the plane preview, on any back end.

#include "common/point.h"
#include "preview/graphics.h"

#include <span>

// Starts graphics mode on `screen`: 1 when it is up on an EGA or VGA adapter; 0
// when the display driver cannot be registered or another adapter was found
// (graphics mode is then left again); -1 when start-up reported an error.
int set_graph(graphics_screen& screen);

// Draws `control_points` (blue circles, green index labels), `position`
// (white dots) and the positions of a target path when there is one (yellow
// dots) projected on plane `view` (1 xy, 2 xz, 3 yz), stretched to fill the
// screen, waits for a key and returns the screen to text mode; each time the
// wait reports screen_changed the picture is drawn again at the screen's size
// then. Returns at once, drawing nothing, unless set_graph succeeds.
void show_spline(graphics_screen& screen, int view, std::span<const point> position,
                 std::span<const point> control_points, std::span<const point> target = {});
