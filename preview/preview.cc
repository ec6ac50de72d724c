#include "preview/preview.h"

#include "preview/show_spline.h"
#include "preview/terminal_screen.h"

void show_plane_preview(int view, std::span<const point> control_points,
                        std::span<const point> position, std::span<const point> target) {
  terminal_screen screen;
  show_spline(screen, view, position, control_points, target);
}
