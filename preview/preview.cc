#include "preview/preview.h"

#include "preview/show_spline.h"
#include "preview/terminal_screen.h"

void show_plane_preview(view_plane view, std::span<const point> control_points,
                        std::span<const point> position, std::span<const point> target,
                        std::span<const std::size_t> keyed) {
  // The terminal is put back as it was when `screen` goes.
  terminal_screen screen;
  if (!screen.open()) return;
  show_spline(screen, view, control_points, position, target, keyed);
}
