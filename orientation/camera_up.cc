#include "orientation/camera_up.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this sine of its angle from the up axis a view counts as exactly
// vertical: it has no level up vector of its own (the projection of the up
// direction on the picture plane is lost in rounding).
constexpr double vertical_sine = 1e-12;

// Two unit views whose dot product comes within this of -1 are taken as
// opposite: the axis of the smallest rotation between them, their cross
// product, is then lost in rounding (its length is about sqrt(2 * this)).
constexpr double opposite_tolerance = 1e-12;

double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

point unit(const point& v) { return (1.0 / length(v)) * v; }

// `v` without its component along the unit vector `axis`.
point perpendicular_part(const point& v, const point& axis) { return v - dot(v, axis) * axis; }

// The angle that turns `a` into `b` about the unit `axis` (all three mutually
// perpendicular but for a and b), positive by the right-hand rule.
double signed_angle(const point& a, const point& b, const point& axis) {
  return std::atan2(dot(axis, cross(a, b)), dot(a, b));
}

// `v`, perpendicular to the unit `axis`, turned by `angle` about it.
point rotate_about(const point& v, const point& axis, double angle) {
  return std::cos(angle) * v + std::sin(angle) * cross(axis, v);
}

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

double degrees_from_vertical(const point& view, const point& up) {
  const double along = std::abs(dot(view, up));
  const double across = length(cross(view, up));
  if (along == 0.0 && across == 0.0) return 0.0;
  return std::atan2(across, along) * (180.0 / std::numbers::pi);
}

double level_weight(double degrees) {
  if (degrees <= transport_zone_degrees) return 0.0;
  if (degrees >= level_zone_degrees) return 1.0;
  const double x =
      (degrees - transport_zone_degrees) / (level_zone_degrees - transport_zone_degrees);
  return x * x * (3.0 - 2.0 * x);
}

point carry_over(const point& v, const point& from, const point& to) {
  const double c = dot(from, to);
  point turned = v;
  if (1.0 + c > opposite_tolerance) {
    // Rodrigues' rotation with axis sin(angle) * n = from x to and cos(angle) = c.
    const point k = cross(from, to);
    turned = c * v + cross(k, v) + (dot(k, v) / (1.0 + c)) * k;
  }
  return unit(perpendicular_part(turned, to));
}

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

// The frames first to last (all within the level zone) between the level
// frames first - 1 (`entry`, when there is one) and last + 1 (`exit`): each
// picture-up vector carried over from the entry (or back from the exit) and
// turned back towards the level up vector of the side it is nearer by the
// level weight, so that it meets the level frames on both sides without a
// jump. `exit_sign` is set to the level sign the exit continues with.
void fill_zone(const view_frames& v, std::size_t first, std::size_t last, bool entry, bool exit,
               std::vector<frame_up>& ups, double& exit_sign) {
  const std::size_t count = last - first + 1;
  // carried[k] belongs to frame first - 1 + k, k from 0 to count + 1.
  std::vector<point> carried(count + 2);
  if (entry) {
    carried[0] = ups[first - 1].picture_up;
    for (std::size_t k = 1; k <= count + (exit ? 1 : 0); ++k) {
      carried[k] = carry_over(carried[k - 1], v.d[first + k - 2], v.d[first + k - 1]);
    }
  } else {
    carried[count + 1] = v.level[last + 1];
    for (std::size_t k = count + 1; k-- > 1;) {
      carried[k] = carry_over(carried[k + 1], v.d[first + k], v.d[first + k - 1]);
    }
  }
  exit_sign = 1.0;
  if (exit && entry) exit_sign = dot(carried[count + 1], v.level[last + 1]) >= 0.0 ? 1.0 : -1.0;

  // The offsets from the entry's level up vector, unwrapped forward, and from
  // the exit's, unwrapped backward.
  std::vector<double> from_entry(count + 2, 0.0), from_exit(count + 2, 0.0);
  if (entry) {
    const double sign = dot(ups[first - 1].picture_up, v.level[first - 1]) >= 0.0 ? 1.0 : -1.0;
    for (std::size_t k = 1; k <= count; ++k) {
      from_entry[k] = unwrapped_offset(v, first + k - 1, sign, carried[k], from_entry[k - 1]);
    }
  }
  if (exit) {
    from_exit[count + 1] =
        signed_angle(exit_sign * v.level[last + 1], carried[count + 1], v.d[last + 1]);
    for (std::size_t k = count + 1; k-- > 1;) {
      from_exit[k] = unwrapped_offset(v, first + k - 1, exit_sign, carried[k], from_exit[k + 1]);
    }
  }
  // The deepest frame: before it the entry's level is aimed for, after it the
  // exit's. Where the two differ there, the blend is narrowed so that the
  // weight is 0 at that frame and the switch makes no jump.
  std::size_t deepest = 1;
  for (std::size_t k = 1; k <= count; ++k) {
    if (v.degrees[first + k - 1] < v.degrees[first + deepest - 1]) deepest = k;
  }
  const bool both = entry && exit;
  const bool differ =
      both && std::abs(from_entry[deepest] - from_exit[deepest]) > level_offset_tolerance;
  const double low = differ ? std::max(transport_zone_degrees, v.degrees[first + deepest - 1])
                            : transport_zone_degrees;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t i = first + k - 1;
    const bool entry_side = entry && (!exit || k <= deepest);
    const double offset = entry_side ? from_entry[k] : from_exit[k];
    const double weight = blend_weight(v.degrees[i], low);
    const point turned = rotate_about(carried[k], v.d[i], -weight * offset);
    ups[i] = {turned, turned};
  }
}

}  // namespace

std::vector<frame_up> level_up_vectors(std::span<const point> views, const point& up) {
  const std::size_t n = views.size();
  std::vector<frame_up> ups(n);
  if (n == 0) return ups;
  view_frames v;
  for (const point& view : views) {
    const point d = unit(view);
    v.d.push_back(d);
    v.degrees.push_back(degrees_from_vertical(d, up));
    const point across = perpendicular_part(up, d);
    v.level.push_back(length(across) > vertical_sine ? unit(across) : point{});
  }

  std::size_t first_clear = 0;
  while (first_clear < n && in_zone(v, first_clear)) ++first_clear;
  if (first_clear == n) {
    // Never clear of the zone: carried on from the first frame's level up
    // vector (any perpendicular when it has none), turned towards level by
    // the weight.
    std::size_t anchor = 0;
    while (anchor < n && v.level[anchor] == point{}) ++anchor;
    const point start = anchor < n ? v.level[anchor] : any_perpendicular(v.d[0]);
    const std::size_t a = anchor < n ? anchor : 0;
    ups[a] = {start, start};
    for (std::size_t i = a; i-- > 0;) {
      const point carried = carry_over(ups[i + 1].picture_up, v.d[i + 1], v.d[i]);
      ups[i] = {carried, carried};
    }
    if (a + 1 < n) {
      double unused = 0.0;
      fill_zone(v, a + 1, n - 1, true, false, ups, unused);
    }
    return ups;
  }

  double sign = 1.0;
  ups[first_clear] = {up, v.level[first_clear]};
  if (first_clear > 0) {
    double unused = 0.0;
    fill_zone(v, 0, first_clear - 1, false, true, ups, unused);
  }
  std::size_t i = first_clear + 1;
  while (i < n) {
    if (!in_zone(v, i)) {
      // The level sign that continues the frame before's.
      const point before = carry_over(ups[i - 1].picture_up, v.d[i - 1], v.d[i]);
      sign = dot(before, v.level[i]) >= 0.0 ? 1.0 : -1.0;
      ups[i] = {sign * up, sign * v.level[i]};
      ++i;
      continue;
    }
    std::size_t last = i;
    while (last + 1 < n && in_zone(v, last + 1)) ++last;
    const bool exit = last + 1 < n;
    fill_zone(v, i, last, true, exit, ups, sign);
    if (exit) ups[last + 1] = {sign * up, sign * v.level[last + 1]};
    i = last + 2;
  }
  return ups;
}

double turn_sharpness(const point& velocity, const point& acceleration, const point& up) {
  const double weight = level_weight(degrees_from_vertical(velocity, up));
  if (weight == 0.0) return 0.0;
  const double horizontal = length(perpendicular_part(velocity, up));
  // up . (h(v) x h(a)) = up . (v x a) for the horizontal parts h.
  return weight * dot(up, cross(velocity, acceleration)) / (horizontal * horizontal * horizontal);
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

std::optional<std::size_t> first_near_vertical(std::span<const point> views, const point& up) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (degrees_from_vertical(views[i], up) < near_vertical_degrees) return i;
  }
  return std::nullopt;
}
