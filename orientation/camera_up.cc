#include "orientation/camera_up.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this sine of its angle from the up axis a view counts as exactly
// vertical: it has no level up vector of its own (the projection of the up
// direction on the picture plane is lost in rounding).
constexpr double vertical_sine = 1e-12;

// A unit vector perpendicular to the unit `view` for a view with no level up
// vector: the coordinate axis least aligned with it, the last of equals, made
// perpendicular.
point any_perpendicular(const point& view) {
  const double ax = std::abs(view.x), ay = std::abs(view.y), az = std::abs(view.z);
  point axis{0.0, 0.0, 1.0};
  if (ax < ay && ax < az) {
    axis = {1.0, 0.0, 0.0};
  } else if (ay < az) {
    axis = {0.0, 1.0, 0.0};
  }
  return unit(perpendicular_part(axis, view));
}

// The level weight of a blend that starts at `low` degrees (at least
// transport_zone_degrees) instead.
double blend_weight(double degrees, double low) {
  if (degrees <= low) return 0.0;
  if (degrees >= level_zone_degrees) return 1.0;
  const double x = (degrees - low) / (level_zone_degrees - low);
  return x * x * (3.0 - 2.0 * x);
}

// The carried-over up vector's offsets from the level up vectors of the two
// sides of a passage through the zone differ by a multiple of half a turn,
// or by nothing but rounding (a few units in the last place of angles up to
// a few turns).
constexpr double level_offset_tolerance = 1e-6;

}  // namespace

double level_weight(double degrees) { return blend_weight(degrees, transport_zone_degrees); }

namespace {

// The views of a run of frames and what the level rules need of each.
struct view_frames {
  std::vector<point> d;         // unit views
  std::vector<double> degrees;  // from the up axis
  std::vector<point> level;     // the level up vector, or zero where the view is vertical
};

bool in_zone(const view_frames& v, std::size_t i) { return v.degrees[i] < level_zone_degrees; }

// The angle from sign * level[i] to `carried`, or `before` where frame i has
// no level up vector, unwrapped to within half a turn of `before`.
double unwrapped_offset(const view_frames& v, std::size_t i, double sign, const point& carried,
                        double before) {
  if (v.level[i] == point{}) return before;
  const double angle = signed_angle(sign * v.level[i], carried, v.d[i]);
  return before + std::remainder(angle - before, 2.0 * std::numbers::pi);
}

// The level sign of a picture-up vector: +1 where it leans the way of the
// frame's level up vector, -1 where it leans against it.
double level_sign(const point& picture_up, const point& level) {
  return dot(picture_up, level) >= 0.0 ? 1.0 : -1.0;
}

// A run of frames first to last, all within the level zone, and whether a
// level frame comes before it (the entry, first - 1) and after it (the exit,
// last + 1).
struct zone_run {
  std::size_t first;
  std::size_t last;
  bool entry;
  bool exit;
};

std::size_t frame_count(const zone_run& z) { return z.last - z.first + 1; }

// The picture-up vectors carried over from the entry's: carried[k] belongs to
// frame first - 1 + k, k from 0 to count, and to count + 1 (the exit) when
// there is an exit.
std::vector<point> carried_forward(const view_frames& v, const zone_run& z, const point& start) {
  const std::size_t count = frame_count(z);
  std::vector<point> carried(count + 2);
  carried[0] = start;
  for (std::size_t k = 1; k <= count + (z.exit ? 1 : 0); ++k) {
    carried[k] = carry_over(carried[k - 1], v.d[z.first + k - 2], v.d[z.first + k - 1]);
  }
  return carried;
}

// The exit's level up vector carried back: carried[k] belongs to frame
// first - 1 + k, k from 1 to count + 1 (the exit).
std::vector<point> carried_backward(const view_frames& v, const zone_run& z) {
  const std::size_t count = frame_count(z);
  std::vector<point> carried(count + 2);
  carried[count + 1] = v.level[z.last + 1];
  for (std::size_t k = count + 1; k-- > 1;) {
    carried[k] = carry_over(carried[k + 1], v.d[z.first + k], v.d[z.first + k - 1]);
  }
  return carried;
}

// The offsets, indexed as the carried vectors, of the carried-over up vector
// from the entry's level up vector, unwrapped forward (`from_entry`), and from
// the exit's, unwrapped backward (`from_exit`); zero on a side that is not
// there.
struct zone_offsets {
  std::vector<double> from_entry;
  std::vector<double> from_exit;
};

std::vector<double> offsets_from_entry(const view_frames& v, const zone_run& z,
                                       const std::vector<frame_up>& ups,
                                       const std::vector<point>& carried) {
  const std::size_t count = frame_count(z);
  std::vector<double> from_entry(count + 2, 0.0);
  if (!z.entry) return from_entry;
  const double sign = level_sign(ups[z.first - 1].picture_up, v.level[z.first - 1]);
  for (std::size_t k = 1; k <= count; ++k) {
    from_entry[k] = unwrapped_offset(v, z.first + k - 1, sign, carried[k], from_entry[k - 1]);
  }
  return from_entry;
}

std::vector<double> offsets_from_exit(const view_frames& v, const zone_run& z, double exit_sign,
                                      const std::vector<point>& carried) {
  const std::size_t count = frame_count(z);
  std::vector<double> from_exit(count + 2, 0.0);
  if (!z.exit) return from_exit;
  from_exit[count + 1] =
      signed_angle(exit_sign * v.level[z.last + 1], carried[count + 1], v.d[z.last + 1]);
  for (std::size_t k = count + 1; k-- > 1;) {
    from_exit[k] = unwrapped_offset(v, z.first + k - 1, exit_sign, carried[k], from_exit[k + 1]);
  }
  return from_exit;
}

// The deepest frame of the run, as k from 1 to count: the first of those
// nearest the up axis.
std::size_t deepest_frame(const view_frames& v, const zone_run& z) {
  std::size_t deepest = 1;
  for (std::size_t k = 1; k <= frame_count(z); ++k) {
    if (v.degrees[z.first + k - 1] < v.degrees[z.first + deepest - 1]) deepest = k;
  }
  return deepest;
}

// Where the blend towards level starts, in degrees from the up axis. Before
// the deepest frame the entry's level is aimed for, after it the exit's;
// where the two differ there, the blend is narrowed so that the weight is 0
// at that frame and the switch makes no jump.
double blend_start(const view_frames& v, const zone_run& z, std::size_t deepest,
                   const zone_offsets& offsets) {
  const bool both = z.entry && z.exit;
  const bool differ = both && std::abs(offsets.from_entry[deepest] - offsets.from_exit[deepest]) >
                                  level_offset_tolerance;
  return differ ? std::max(transport_zone_degrees, v.degrees[z.first + deepest - 1])
                : transport_zone_degrees;
}

// The frames of the run (between the level frames of its entry, when there is
// one, and its exit): each picture-up vector carried over from the entry (or
// back from the exit) and turned back towards the level up vector of the side
// it is nearer by the level weight, so that it meets the level frames on both
// sides without a jump. Returns the level sign the exit continues with.
double fill_zone(const view_frames& v, const zone_run& z, std::vector<frame_up>& ups) {
  const std::size_t count = frame_count(z);
  const std::vector<point> carried =
      z.entry ? carried_forward(v, z, ups[z.first - 1].picture_up) : carried_backward(v, z);
  const double exit_sign =
      z.exit && z.entry ? level_sign(carried[count + 1], v.level[z.last + 1]) : 1.0;
  const zone_offsets offsets{offsets_from_entry(v, z, ups, carried),
                             offsets_from_exit(v, z, exit_sign, carried)};
  const std::size_t deepest = deepest_frame(v, z);
  const double low = blend_start(v, z, deepest, offsets);
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t i = z.first + k - 1;
    const bool entry_side = z.entry && (!z.exit || k <= deepest);
    const double offset = entry_side ? offsets.from_entry[k] : offsets.from_exit[k];
    const double weight = blend_weight(v.degrees[i], low);
    const point turned = rotate_about(carried[k], v.d[i], -weight * offset);
    ups[i] = {turned, turned};
  }
  return exit_sign;
}

view_frames describe_views(std::span<const point> views, const point& up) {
  view_frames v;
  for (const point& view : views) {
    const point d = unit(view);
    v.d.push_back(d);
    v.degrees.push_back(degrees_from_vertical(d, up));
    const point across = perpendicular_part(up, d);
    v.level.push_back(length(across) > vertical_sine ? unit(across) : point{});
  }
  return v;
}

// The first frame from `from` on clear of the level zone, or the frame count
// when there is none.
std::size_t first_clear_frame(const view_frames& v, std::size_t from) {
  std::size_t i = from;
  while (i < v.d.size() && in_zone(v, i)) ++i;
  return i;
}

// The first frame with a level up vector, or the frame count when there is
// none.
std::size_t first_level_frame(const view_frames& v) {
  std::size_t i = 0;
  while (i < v.d.size() && v.level[i] == point{}) ++i;
  return i;
}

// Views never clear of the zone: carried on from the first frame's level up
// vector (any perpendicular when it has none), turned towards level by the
// weight.
void fill_never_clear(const view_frames& v, std::vector<frame_up>& ups) {
  const std::size_t n = ups.size();
  const std::size_t anchor = first_level_frame(v);
  const point start = anchor < n ? v.level[anchor] : any_perpendicular(v.d[0]);
  const std::size_t a = anchor < n ? anchor : 0;
  ups[a] = {start, start};
  for (std::size_t i = a; i-- > 0;) {
    const point carried = carry_over(ups[i + 1].picture_up, v.d[i + 1], v.d[i]);
    ups[i] = {carried, carried};
  }
  if (a + 1 < n) fill_zone(v, {a + 1, n - 1, true, false}, ups);
}

// Views clear of the zone at `first_clear`: that frame level with `up`, the
// frames before it carried back from it, and after it each level frame with
// the sign that continues the frame before's, each run within the zone
// filled between its level neighbours.
void fill_from_clear(const view_frames& v, const point& up, std::size_t first_clear,
                     std::vector<frame_up>& ups) {
  const std::size_t n = ups.size();
  double sign = 1.0;
  ups[first_clear] = {up, v.level[first_clear]};
  if (first_clear > 0) fill_zone(v, {0, first_clear - 1, false, true}, ups);
  std::size_t i = first_clear + 1;
  while (i < n) {
    if (!in_zone(v, i)) {
      const point before = carry_over(ups[i - 1].picture_up, v.d[i - 1], v.d[i]);
      sign = level_sign(before, v.level[i]);
      ups[i] = {sign * up, sign * v.level[i]};
      ++i;
      continue;
    }
    const std::size_t last = first_clear_frame(v, i) - 1;
    const bool exit = last + 1 < n;
    sign = fill_zone(v, {i, last, true, exit}, ups);
    if (exit) ups[last + 1] = {sign * up, sign * v.level[last + 1]};
    i = last + 2;
  }
}

// How far the pictures lean to the inside of the vertical loops they fly:
// over every passage through the level zone that goes over the top (the
// level frames on either side of it differ in sign), the sum of each
// frame's picture-up vector along the way its view turns, which points to
// the loop's inside. Negative: the loops are flown upside down outside.
double inside_loop_lean(const view_frames& v, const std::vector<frame_up>& ups) {
  double lean = 0.0;
  std::optional<std::size_t> clear;
  for (std::size_t i = 0; i < ups.size(); ++i) {
    if (in_zone(v, i)) continue;
    if (clear && *clear + 1 < i &&
        level_sign(ups[*clear].picture_up, v.level[*clear]) !=
            level_sign(ups[i].picture_up, v.level[i])) {
      for (std::size_t k = *clear + 1; k < i; ++k) {
        lean += dot(ups[k].picture_up, v.d[k + 1] - v.d[k - 1]);
      }
    }
    clear = i;
  }
  return lean;
}

}  // namespace

std::vector<frame_up> level_up_vectors(std::span<const point> views, const point& up) {
  std::vector<frame_up> ups(views.size());
  if (views.empty()) return ups;
  const view_frames v = describe_views(views, up);
  const std::size_t first_clear = first_clear_frame(v, 0);
  if (first_clear == views.size()) {
    fill_never_clear(v, ups);
  } else {
    fill_from_clear(v, up, first_clear, ups);
    // A loop is flown inside, as a pilot flies it, wherever the run starts:
    // the other choice of the first level frame's sign turns every picture over.
    if (inside_loop_lean(v, ups) < 0.0) {
      for (frame_up& u : ups) u = {-u.sky, -u.picture_up};
    }
  }
  return ups;
}

double turn_sharpness(const point& velocity, const point& acceleration, const point& up) {
  const double weight = level_weight(degrees_from_vertical(velocity, up));
  if (weight == 0.0) return 0.0;
  // Both derivatives divided by the velocity's largest coordinate s, which
  // multiplies the curvature by s, so that neither the cross product nor the
  // cube of the speed overflows or underflows on a path of any size.
  const double s = largest_coordinate(velocity);
  const point v = scaled_down(velocity);
  const point a = {acceleration.x / s, acceleration.y / s, acceleration.z / s};
  const double horizontal = length(perpendicular_part(v, up));
  // up . (h(v) x h(a)) = up . (v x a) for the horizontal parts h.
  return weight * dot(up, cross(v, a)) / (horizontal * horizontal * horizontal) / s;
}

void bank_up_vectors(std::span<const point> views, std::span<const double> turns,
                     double max_degrees, std::vector<frame_up>& ups) {
  double sharpest = 0.0;
  for (double turn : turns) sharpest = std::max(sharpest, std::abs(turn));
  if (sharpest == 0.0) return;
  for (std::size_t i = 0; i < ups.size(); ++i) {
    if (turns[i] == 0.0) continue;
    // A turn bending towards up x velocity leans the picture's up vector that
    // way, which for a camera looking along its travel is a roll of minus the
    // angle about the view (view x up points the other way).
    const double roll = -radians(max_degrees) * (turns[i] / sharpest);
    const point leaning = rotate_about(ups[i].picture_up, unit(views[i]), roll);
    ups[i] = {leaning, leaning};
  }
}

point without_rounding_dust(const point& sky) {
  const double least = sky_rounding_tolerance * length(sky);
  auto clean = [least](double c) { return std::abs(c) < least || c == 0.0 ? 0.0 : c; };
  return {clean(sky.x), clean(sky.y), clean(sky.z)};
}

std::optional<std::size_t> first_near_vertical(std::span<const point> views, const point& up) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (views[i] != point{} && degrees_from_vertical(views[i], up) < near_vertical_degrees) {
      return i;
    }
  }
  return std::nullopt;
}
