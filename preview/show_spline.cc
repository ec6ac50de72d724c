#include "preview/show_spline.h"

#include "script/text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The bounding box starts at these exact values rather than at the extremes of
// a double, so a coordinate that never comes above -1215752191.0 leaves its
// maximum there (and likewise for the minimum).
constexpr double box_start_max = -1215752191.0;
constexpr double box_start_min = 1215752191.0;

// Space around the path on every side, in the path's own units.
constexpr double window_margin = 20.0;

// Labels start this many pixels right of and below their point.
constexpr double label_offset = 3.0;

constexpr int control_colour = 1;  // blue
constexpr int path_colour = 15;    // white
constexpr int label_colour = 2;    // green
constexpr int target_colour = 14;  // yellow: the path the camera looks at

constexpr int control_radius = 2;
constexpr int path_radius = 1;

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

plane plane_of(int view) {
  switch (view) {
    case 2:
      return {axis_x, axis_z};
    case 3:
      return {axis_z, axis_y};
    default:
      return {axis_x, axis_y};
  }
}

// Maps the plane's coordinates to pixels: `left` on column 0, `top` on row 0.
struct window {
  plane axes;
  double left;
  double top;
  double dx;  // pixels per unit across
  double dy;  // pixels per unit down
};

window window_of(const box& b, plane axes, int max_x, int max_y) {
  const double left = b.min[axes.across] - window_margin;
  const double right = b.max[axes.across] + window_margin;
  const double top = b.min[axes.down] - window_margin;
  const double bottom = b.max[axes.down] + window_margin;
  return {axes, left, top, max_x / (right - left), max_y / (bottom - top)};
}

// Truncates towards zero to a 16-bit screen coordinate. Values beyond that
// range saturate, and NaN (infinity * 0, when the window is wider than the
// largest double) goes off screen, so it is not drawn.
int to_pixel(double value) {
  constexpr double lowest = std::numeric_limits<std::int16_t>::min();
  constexpr double highest = std::numeric_limits<std::int16_t>::max();
  if (std::isnan(value) || value <= lowest) return static_cast<int>(lowest);
  if (value >= highest) return static_cast<int>(highest);
  return static_cast<int>(value);
}

double column_of(const window& w, const point& p) {
  return (coordinate(p, w.axes.across) - w.left) * w.dx;
}

double row_of(const window& w, const point& p) {
  return (coordinate(p, w.axes.down) - w.top) * w.dy;
}

void draw_circles(graphics_screen& screen, const window& w, std::span<const point> points,
                  int radius) {
  for (const point& p : points) {
    screen.circle(to_pixel(column_of(w, p)), to_pixel(row_of(w, p)), radius);
  }
}

void draw_labels(graphics_screen& screen, const window& w, std::span<const point> points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string label = i == 0 ? std::string("0") : int_to_str(static_cast<int>(i));
    screen.outtextxy(to_pixel(column_of(w, points[i]) + label_offset),
                     to_pixel(row_of(w, points[i]) + label_offset), label);
  }
}

// The picture at the screen's current size.
void draw_picture(graphics_screen& screen, const box& b, plane axes,
                  std::span<const point> position, std::span<const point> control_points,
                  std::span<const point> target) {
  const int max_x = screen.getmaxx();
  const int max_y = screen.getmaxy();
  const window w = window_of(b, axes, max_x, max_y);

  screen.setcolor(control_colour);
  draw_circles(screen, w, control_points, control_radius);
  if (!control_points.empty()) draw_circles(screen, w, control_points.first(1), 0);

  screen.setcolor(path_colour);
  draw_circles(screen, w, position, path_radius);

  if (!target.empty()) {
    screen.setcolor(target_colour);
    draw_circles(screen, w, target, path_radius);
  }

  screen.setcolor(label_colour);
  draw_labels(screen, w, control_points);
}

}  // namespace

int set_graph(graphics_screen& screen) {
  int graphdriver = detect_adapter;
  int graphmode = 0;
  if (screen.registerbgidriver(display_driver::ega_vga) < 0) return 0;
  screen.initgraph(graphdriver, graphmode, "");
  const int error_code = screen.graphresult();
  if (error_code != graphics_ok) return -1;
  if (graphdriver == ega_adapter || graphdriver == vga_adapter) return 1;
  screen.closegraph();
  return 0;
}

void show_spline(graphics_screen& screen, int view, std::span<const point> position,
                 std::span<const point> control_points, std::span<const point> target) {
  box b;
  if (set_graph(screen) != 1) return;
  widen(b, position);
  widen(b, control_points);
  widen(b, target);
  do {
    draw_picture(screen, b, plane_of(view), position, control_points, target);
  } while (screen.getch() == screen_changed);
  screen.restorecrtmode();
}
