#include "preview/show_spline.h"

#include "common/limits.h"

#include <array>
#include <cmath>
#include <string>

namespace {

// Where the bounding box starts (see preview_box_start).
constexpr double box_start_max = -preview_box_start;
constexpr double box_start_min = preview_box_start;

// Space around the path on every side, in the path's own units.
constexpr double window_margin = 20.0;

// Labels start this many pixels right of and below their point.
constexpr double label_offset = 3.0;

constexpr palette_colour control_colour = palette_colour::blue;
constexpr palette_colour path_colour = palette_colour::white;
constexpr palette_colour label_colour = palette_colour::green;
// The path the camera looks at.
constexpr palette_colour target_colour = palette_colour::yellow;
// The ring round a control point that carries a key.
constexpr palette_colour key_colour = palette_colour::magenta;

constexpr int control_radius = 2;
constexpr int path_radius = 1;
constexpr int key_radius = control_radius + 2;

enum axis { axis_x = 0, axis_y = 1, axis_z = 2 };

double coordinate(const point& p, axis a) {
  switch (a) {
    case axis_x:
      return p.x;
    case axis_y:
      return p.y;
    case axis_z:
      break;
  }
  return p.z;
}

struct box {
  std::array<double, 3> min{box_start_min, box_start_min, box_start_min};
  std::array<double, 3> max{box_start_max, box_start_max, box_start_max};
};

void widen(box& b, std::span<const point> points) {
  for (const point& p : points) {
    for (axis a : {axis_x, axis_y, axis_z}) {
      const double v = coordinate(p, a);
      if (v > b.max[a]) b.max[a] = v;
      if (v < b.min[a]) b.min[a] = v;
    }
  }
}

// The coordinate a view puts across the screen and the one it puts down it.
struct plane {
  axis across;
  axis down;
};

plane plane_of(view_plane view) {
  switch (view) {
    case view_plane::xy:
      break;
    case view_plane::xz:
      return {axis_x, axis_z};
    case view_plane::yz:
      return {axis_z, axis_y};
  }
  return {axis_x, axis_y};
}

// Maps the plane's coordinates to pixels: `left` on column 0, `top` on row 0.
struct window {
  plane axes;
  double left;
  double top;
  double dx;  // pixels per unit across
  double dy;  // pixels per unit down
};

// The window spans the canvas: `right` falls on the last column and `bottom`
// on the last row.
window window_of(const box& b, plane axes, canvas_size size) {
  const double left = b.min[axes.across] - window_margin;
  const double right = b.max[axes.across] + window_margin;
  const double top = b.min[axes.down] - window_margin;
  const double bottom = b.max[axes.down] + window_margin;
  const int max_x = size.width - 1;
  const int max_y = size.height - 1;
  return {axes, left, top, max_x / (right - left), max_y / (bottom - top)};
}

// Truncates towards zero to a screen coordinate. Values beyond the pixel
// range saturate, and NaN (infinity * 0, when the window is wider than the
// largest double) goes off screen, so it is not drawn.
int to_pixel(double value) {
  if (std::isnan(value) || value <= min_pixel_coordinate) return min_pixel_coordinate;
  if (value >= max_pixel_coordinate) return max_pixel_coordinate;
  return static_cast<int>(value);
}

double column_of(const window& w, const point& p) {
  return (coordinate(p, w.axes.across) - w.left) * w.dx;
}

double row_of(const window& w, const point& p) {
  return (coordinate(p, w.axes.down) - w.top) * w.dy;
}

void draw_circles(canvas& screen, const window& w, std::span<const point> points, int radius,
                  palette_colour colour) {
  for (const point& p : points) {
    screen.circle(to_pixel(column_of(w, p)), to_pixel(row_of(w, p)), radius, colour);
  }
}

void draw_labels(canvas& screen, const window& w, std::span<const point> points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string label = std::to_string(i);
    screen.text(to_pixel(column_of(w, points[i]) + label_offset),
                to_pixel(row_of(w, points[i]) + label_offset), label, label_colour);
  }
}

// The picture at the canvas's current size.
void draw_picture(canvas& screen, const box& b, plane axes, std::span<const point> control_points,
                  std::span<const point> position, std::span<const point> target,
                  std::span<const std::size_t> keyed) {
  const window w = window_of(b, axes, screen.size());
  draw_circles(screen, w, control_points, control_radius, control_colour);
  for (std::size_t i : keyed) {
    const point& p = control_points[i];
    screen.circle(to_pixel(column_of(w, p)), to_pixel(row_of(w, p)), key_radius, key_colour);
  }
  // The first control point gets a dot at its centre as well.
  if (!control_points.empty()) {
    const point& first = control_points.front();
    screen.point(to_pixel(column_of(w, first)), to_pixel(row_of(w, first)), control_colour);
  }
  draw_circles(screen, w, position, path_radius, path_colour);
  draw_circles(screen, w, target, path_radius, target_colour);
  draw_labels(screen, w, control_points);
}

}  // namespace

void show_spline(canvas& screen, view_plane view, std::span<const point> control_points,
                 std::span<const point> position, std::span<const point> target,
                 std::span<const std::size_t> keyed) {
  box b;
  widen(b, position);
  widen(b, control_points);
  widen(b, target);
  do {
    draw_picture(screen, b, plane_of(view), control_points, position, target, keyed);
  } while (screen.wait_for_key() == wait_end::screen_changed);
}
