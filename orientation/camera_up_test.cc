#include "orientation/camera_up.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
const point y_up{0.0, 1.0, 0.0};

// The horizon counts as level when the picture's right vector leans out of
// the horizontal plane by less than this (as a sine): the rounding of a few
// products of unit vectors, far inside the 1e-9 asked of it.
constexpr double level_tolerance = 1e-9;

// The most a picture may roll in one frame, as a multiple of the angle its view
// turns through in that frame. Clear of the vertical the level picture turns
// about the view by at most cot 20 = 2.7 times the view's turn; in the blend
// between the two zones the level up vector turns at most 1 / sin 10 = 5.8
// times the view and the return to level adds at most 90 degrees times the
// blend's steepest slope (1.5 per 10 degrees), 7.8 times: 14 in all, 20 with
// room for the discrete steps.
constexpr double roll_per_view_turn = 20.0;

// A sky parallel to the view leaves POV-Ray no right vector (sky x view). A
// level sky is the up direction itself, written only for views at least
// transport_zone_degrees from it (sin 10 = 0.17); every other sky is
// perpendicular to its view.
constexpr double least_sky_sine = 0.17;

point normalized(const point& v) { return (1.0 / length(v)) * v; }

double angle_between(const point& a, const point& b) {
  return std::acos(std::clamp(dot(normalized(a), normalized(b)), -1.0, 1.0));
}

// `v` turned by `angle` about the unit `axis`, through the rotation matrix.
point rotated(const point& v, const point& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  return {(t * x * x + c) * v.x + (t * x * y - s * z) * v.y + (t * x * z + s * y) * v.z,
          (t * x * y + s * z) * v.x + (t * y * y + c) * v.y + (t * y * z - s * x) * v.z,
          (t * x * z - s * y) * v.x + (t * y * z + s * x) * v.y + (t * z * z + c) * v.z};
}

// The roll of the picture between two frames: the angle between the new
// picture-up vector and the old one carried over by the smallest rotation that
// turns the old view into the new.
double roll_between(const point& view0, const point& up0, const point& view1, const point& up1) {
  const point axis = cross(normalized(view0), normalized(view1));
  point carried = up0;
  if (length(axis) > 1e-15) {
    carried = rotated(up0, normalized(axis), angle_between(view0, view1));
  }
  return angle_between(carried, up1);
}

// The picture's right vector as POV-Ray makes it from the sky and the view.
point picture_right(const point& sky, const point& view) {
  return normalized(cross(sky, normalized(view)));
}

// The views of a camera that looks along its path `p` (parameter 0 to 1)
// from `frames` positions: each at the next position, as by default.
std::vector<point> views_along(const std::function<point(double)>& p, int frames) {
  std::vector<point> views;
  for (int i = 0; i < frames; ++i) {
    views.push_back(p((i + 1.0) / frames) - p(static_cast<double>(i) / frames));
  }
  return views;
}

// What every level orientation must hold, frame by frame: the horizon level
// clear of the vertical, the picture-up vector perpendicular to the view, no
// sky near the view, and a bounded roll from each frame to the next.
void expect_level_orientation(const std::vector<point>& views, const std::vector<frame_up>& ups,
                              const point& up) {
  ASSERT_EQ(ups.size(), views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const point& view = views[i];
    EXPECT_NEAR(dot(ups[i].picture_up, normalized(view)), 0.0, level_tolerance);
    EXPECT_GT(length(cross(normalized(ups[i].sky), normalized(view))), least_sky_sine);
    if (degrees_from_vertical(view, up) >= level_zone_degrees) {
      EXPECT_NEAR(dot(picture_right(ups[i].sky, view), up), 0.0, level_tolerance);
      EXPECT_TRUE(ups[i].sky == up || ups[i].sky == -up);
    }
    if (i == 0) continue;
    const double turn = angle_between(views[i - 1], view);
    EXPECT_LE(roll_between(views[i - 1], ups[i - 1].picture_up, view, ups[i].picture_up),
              roll_per_view_turn * turn + 1e-12);
  }
}

// Up the side of a quarter circle to vertical, then over a quarter circle
// that leaves heading 60 degrees from where it came: the carried-over up
// vector comes out of the vertical 60 degrees from level.
point climb_and_turn(double s) {
  const double a = pi * s;  // 0 to pi: the first half climbs, the second leans over
  if (a <= pi / 2) return {std::sin(a), 1.0 - std::cos(a), 0.0};
  const double b = a - pi / 2;
  const point heading{std::cos(pi / 3), 0.0, std::sin(pi / 3)};
  return point{1.0, 1.0 + std::sin(b), 0.0} + (1.0 - std::cos(b)) * heading;
}

// Straight up, over the top in level flight, straight down again.
point up_and_over(double s) {
  const double a = pi * s;
  return {1.0 - std::cos(a), std::sin(a), 0.0};
}

TEST(LevelUpVectors, ClimbStraightUpAndOverStaysLevelAndNeverSpins) {
  struct path_case {
    std::string name;
    std::function<point(double)> path;
    double upright_at;  // where the view is level and the picture must be the right way up
  };
  const std::vector<path_case> cases{
      {"up and over in one plane", up_and_over, 0.5},
      {"up, then over the top heading another way", climb_and_turn, 1.0},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int frames : {90, 1000}) {
      SCOPED_TRACE(std::to_string(frames) + " frames");
      const std::vector<point> views = views_along(c.path, frames);
      const std::vector<frame_up> ups = level_up_vectors(views, y_up);
      expect_level_orientation(views, ups, y_up);
      const auto upright = static_cast<std::size_t>(c.upright_at * (frames - 1));
      EXPECT_EQ(ups[upright].sky, y_up);
    }
  }
}

TEST(LevelUpVectors, TheLengthOfTheViewsDoesNotMatter) {
  // Views whose squared length overflows or underflows a double (a path with
  // coordinates near 1e200) orient their pictures as the same views of
  // ordinary length do.
  const std::vector<point> views = views_along(climb_and_turn, 90);
  const std::vector<frame_up> ups = level_up_vectors(views, y_up);
  for (double scale : {1e200, 1e-200}) {
    SCOPED_TRACE("scale " + std::to_string(std::log10(scale)));
    std::vector<point> scaled;
    for (const point& v : views) scaled.push_back(scale * v);
    const std::vector<frame_up> scaled_ups = level_up_vectors(scaled, y_up);
    ASSERT_EQ(scaled_ups.size(), ups.size());
    for (std::size_t i = 0; i < ups.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      EXPECT_LT(length(scaled_ups[i].sky - ups[i].sky), level_tolerance);
      EXPECT_LT(length(scaled_ups[i].picture_up - ups[i].picture_up), level_tolerance);
    }
  }
}

TEST(LevelUpVectors, ComesBackToLevelGraduallyAfterTheVertical) {
  const std::vector<point> views = views_along(climb_and_turn, 2000);
  const std::vector<frame_up> ups = level_up_vectors(views, y_up);
  // Carried through the vertical, the picture-up vector leaves it 60 degrees
  // from level; the return is spread over the frames of the blend, none of
  // them taking more than a few degrees.
  double largest = 0.0;
  double total = 0.0;
  for (std::size_t i = 1; i < views.size(); ++i) {
    const double roll =
        roll_between(views[i - 1], ups[i - 1].picture_up, views[i], ups[i].picture_up);
    largest = std::max(largest, roll);
    total += roll;
  }
  EXPECT_GT(total, pi / 3 * 0.9);
  EXPECT_LT(largest, 3.0 * pi / 180.0);
  EXPECT_EQ(ups.back().sky, y_up);
}

TEST(LevelWeight, IsASmoothStepAcrossTheBlend) {
  // 0 within 10 degrees of the vertical, 1 from 20 on, 3x^2 - 2x^3 of the way
  // x across between.
  const struct {
    double degrees;
    double weight;
  } rows[] = {{0, 0}, {10, 0}, {12.5, 0.15625}, {15, 0.5}, {17.5, 0.84375}, {20, 1}, {45, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.degrees);
    EXPECT_NEAR(level_weight(r.degrees), r.weight, 1e-15);
  }
}

TEST(LevelUpVectors, APassThatTurnsRoundNearTheVerticalReachesLevelWithoutAJump) {
  // The view comes no nearer than 15 degrees to straight up, and its
  // heading turns half round while it is within 17.4: the carried-over up vector leaves the zone
  // half a turn off the level it entered with, and the blend must take it to
  // the exit's level by 20 degrees, frame by frame.
  const int frames = 600;
  std::vector<point> views;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / (frames - 1);
    const double from_vertical = (15.0 + 60.0 * (2.0 * t - 1.0) * (2.0 * t - 1.0)) * pi / 180.0;
    const double heading = pi * std::clamp((t - 0.5) / 0.2 + 0.5, 0.0, 1.0);  // within 17.4
    views.push_back({std::sin(from_vertical) * std::cos(heading), std::cos(from_vertical),
                     std::sin(from_vertical) * std::sin(heading)});
  }
  const std::vector<frame_up> ups = level_up_vectors(views, y_up);
  expect_level_orientation(views, ups, y_up);
  EXPECT_EQ(ups.front().sky, y_up);
  EXPECT_TRUE(ups.back().sky == y_up || ups.back().sky == -y_up);
}

TEST(LevelUpVectors, LoopTheLoopStaysUpsideDownOverTheTopAndContinuous) {
  // Once round a vertical circle, drifting sideways a little so that the view
  // passes close by the vertical rather than through it.
  for (double drift : {0.0, 0.02, 0.2}) {
    SCOPED_TRACE("drift " + std::to_string(drift));
    auto loop = [drift](double s) {
      const double a = 2.0 * pi * s;
      return point{std::sin(a), 1.0 - std::cos(a), drift * a};
    };
    const int frames = 720;
    const std::vector<point> views = views_along(loop, frames);
    const std::vector<frame_up> ups = level_up_vectors(views, y_up);
    expect_level_orientation(views, ups, y_up);
    EXPECT_EQ(ups.front().sky, y_up);
    EXPECT_EQ(ups[frames / 2].sky, -y_up);  // level flight upside down over the top
    EXPECT_EQ(ups.back().sky, y_up);
  }
}

TEST(LevelUpVectors, AnyUpDirection) {
  // The planar climb and the climb that turns, in a scene whose up is z (and
  // one whose up leans): the same pictures about that axis.
  struct up_case {
    point up;
    point x_axis;  // where the y-up path's x goes
    point z_axis;  // where its z goes
  };
  const double r = 1.0 / std::sqrt(2.0);
  const std::vector<up_case> cases{
      {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}},
      {{r, r, 0.0}, {r, -r, 0.0}, {0.0, 0.0, 1.0}},
  };
  for (const up_case& c : cases) {
    SCOPED_TRACE("up " + std::to_string(c.up.x) + "," + std::to_string(c.up.y) + "," +
                 std::to_string(c.up.z));
    auto path = [&c](double s) {
      const point p = climb_and_turn(s);
      return p.x * c.x_axis + p.y * c.up + p.z * c.z_axis;
    };
    const std::vector<point> views = views_along(path, 500);
    const std::vector<frame_up> ups = level_up_vectors(views, c.up);
    expect_level_orientation(views, ups, c.up);
    EXPECT_EQ(ups.front().sky, c.up);
  }
}

TEST(LevelUpVectors, ViewsThatStartOrStayVertical) {
  struct vertical_case {
    std::string name;
    std::vector<point> views;
  };
  std::vector<point> lift(50, point{0.0, 1.0, 0.0});
  std::vector<point> sway;
  for (int i = 0; i < 200; ++i)
    sway.push_back({0.01 * std::sin(i * 0.2), -1.0, 0.01 * std::cos(i * 0.1)});
  std::vector<point> tip_over;
  for (int i = 0; i <= 100; ++i) {
    const double a = pi / 2 * i / 100.0;
    tip_over.push_back({std::sin(a), std::cos(a), 0.0});
  }
  // Spiralling out from 2 degrees off straight up to 40, the heading turning
  // twice round: the frames before the first level one are carried back from
  // it through views that turn about more than one axis.
  std::vector<point> spiral_out;
  for (int i = 0; i <= 400; ++i) {
    const double tilt = (2.0 + 38.0 * i / 400.0) * pi / 180.0;
    const double heading = 4.0 * pi * i / 400.0;
    spiral_out.push_back(
        {std::sin(tilt) * std::cos(heading), std::cos(tilt), std::sin(tilt) * std::sin(heading)});
  }
  // Straight up for ten frames, then circling out to 8 degrees off it, never
  // leaving the zone: the vertical frames carried back from the first that
  // is not.
  std::vector<point> lift_and_circle(10, point{0.0, 1.0, 0.0});
  for (int i = 1; i <= 200; ++i) {
    const double tilt = 8.0 * pi / 180.0 * i / 200.0;
    const double heading = 2.0 * pi * i / 200.0;
    lift_and_circle.push_back(
        {std::sin(tilt) * std::cos(heading), std::cos(tilt), std::sin(tilt) * std::sin(heading)});
  }
  const std::vector<vertical_case> cases{{"straight up all along", lift},
                                         {"straight up, then circling near it", lift_and_circle},
                                         {"swaying about straight down", sway},
                                         {"from straight up to level", tip_over},
                                         {"spiralling out from near straight up", spiral_out}};
  for (const vertical_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<frame_up> ups = level_up_vectors(c.views, y_up);
    expect_level_orientation(c.views, ups, y_up);
  }
}

TEST(CarryOver, TurnsWithTheViewAndKeepsWhatIsOffItsAxis) {
  struct carry_case {
    std::string name;
    point v, from, to, expected;
  };
  const std::vector<carry_case> cases{
      {"no turn", {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}},
      {"pitch up", {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, -1}},
      {"yaw: up stays", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"turned round", {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}},
  };
  for (const carry_case& c : cases) {
    SCOPED_TRACE(c.name);
    const point carried = carry_over(c.v, c.from, c.to);
    EXPECT_NEAR(carried.x, c.expected.x, 1e-15);
    EXPECT_NEAR(carried.y, c.expected.y, 1e-15);
    EXPECT_NEAR(carried.z, c.expected.z, 1e-15);
  }
}

// A flat path: a straight leg, a tight left-hand curve, a straight leg, a
// wide curve the other way, a straight leg; its position, velocity and
// acceleration (by the arc length) at s.
struct flat_path_point {
  point position, velocity, acceleration;
  int leg;  // 0, 2, 4 straight; 1 the tight curve, 3 the wide one
};

flat_path_point flat_path(double s) {
  const double tight = 5.0, wide = 10.0, straight = 10.0;
  const double quarter_tight = tight * pi / 2, quarter_wide = wide * pi / 2;
  // Leg 0: along +x from the origin.
  if (s < straight) return {{s, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0};
  s -= straight;
  // Leg 1: a quarter turn towards +z about (10, 0, 5).
  if (s < quarter_tight) {
    const double a = s / tight;
    return {{straight + tight * std::sin(a), 0, tight - tight * std::cos(a)},
            {std::cos(a), 0, std::sin(a)},
            {-std::sin(a) / tight, 0, std::cos(a) / tight},
            1};
  }
  s -= quarter_tight;
  const point corner{straight + tight, 0, tight};
  // Leg 2: along +z.
  if (s < straight) return {corner + point{0, 0, s}, {0, 0, 1}, {0, 0, 0}, 2};
  s -= straight;
  // Leg 3: a quarter turn back towards +x, about corner + (10, 0, 10).
  const point start = corner + point{0, 0, straight};
  if (s < quarter_wide) {
    const double a = s / wide;
    return {start + point{wide - wide * std::cos(a), 0, wide * std::sin(a)},
            {std::sin(a), 0, std::cos(a)},
            {std::cos(a) / wide, 0, -std::sin(a) / wide},
            3};
  }
  s -= quarter_wide;
  return {start + point{wide + s, 0, wide}, {1, 0, 0}, {0, 0, 0}, 4};
}

TEST(BankUpVectors, LeansIntoEachTurnByItsSharpness) {
  const double max_degrees = 30.0;
  const double whole = 30.0 + 5.0 * pi / 2 + 10.0 * pi / 2 + 10.0;
  const int frames = 400;
  std::vector<point> views;
  std::vector<double> turns;
  std::vector<flat_path_point> at;
  for (int i = 0; i < frames; ++i) {
    const double s = whole * (i + 0.5) / frames;
    at.push_back(flat_path(s));
    views.push_back(flat_path(s + whole / frames).position - at.back().position);
    turns.push_back(turn_sharpness(at.back().velocity, at.back().acceleration, y_up));
  }
  std::vector<frame_up> ups = level_up_vectors(views, y_up);
  const std::vector<frame_up> level = ups;
  bank_up_vectors(views, turns, max_degrees, ups);
  for (int i = 0; i < frames; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1) + " on leg " + std::to_string(at[i].leg));
    const double lean = angle_between(level[i].picture_up, ups[i].picture_up) * 180.0 / pi;
    const point inside = normalized(at[i].acceleration);
    switch (at[i].leg) {
      case 1:  // the sharpest turn
        EXPECT_NEAR(lean, max_degrees, 1e-9);
        EXPECT_GT(dot(ups[i].picture_up, inside), 0.0);
        break;
      case 3:  // half as sharp, the other way
        EXPECT_NEAR(lean, max_degrees / 2, 1e-9);
        EXPECT_GT(dot(ups[i].picture_up, inside), 0.0);
        break;
      default:
        EXPECT_EQ(ups[i].sky, level[i].sky);
    }
    EXPECT_NEAR(dot(ups[i].picture_up, normalized(views[i])), 0.0, level_tolerance);
  }
}

TEST(TurnSharpness, IsTheCurvatureSeenFromAboveAndNothingOnAClimb) {
  struct turn_case {
    std::string name;
    point velocity, acceleration;
    double expected;
  };
  const std::vector<turn_case> cases{
      // up x velocity is +x: bending towards -x is negative.
      {"level circle of radius 4", {0, 0, 2}, {-1, 0, 0}, -0.25},
      {"the same circle the other way", {0, 0, 2}, {1, 0, 0}, 0.25},
      // Climbing at 45 degrees round the same circle seen from above.
      {"helix", {0, 2, 2}, {-1, 0, 0}, -0.25},
      {"a straight climb", {0, 3, 0}, {0, 1, 0}, 0.0},
      {"a vertical loop", {1, 1, 0}, {-1, 1, 0}, 0.0},
      {"standing still", {0, 0, 0}, {1, 0, 0}, 0.0},
  };
  for (const turn_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(turn_sharpness(c.velocity, c.acceleration, y_up), c.expected, 1e-15);
    // The same path k times as large (its derivatives k times as large) turns
    // 1/k times as sharply, also where the cube of its speed would overflow a
    // double or underflow it.
    for (double k : {1e-110, 1e110, 1e150}) {
      SCOPED_TRACE("scaled by " + std::to_string(std::log10(k)));
      EXPECT_NEAR(k * turn_sharpness(k * c.velocity, k * c.acceleration, y_up), c.expected, 1e-15);
    }
  }
}

TEST(FirstNearVertical, NamesTheFirstViewWithinOneDegree) {
  const double just_inside = 0.99 * pi / 180.0, just_outside = 1.01 * pi / 180.0;
  const std::vector<point> views{{1, 0, 0},
                                 {std::sin(just_outside), std::cos(just_outside), 0},
                                 {0, -1, std::sin(just_inside)},
                                 {0, 1, 0}};
  EXPECT_EQ(first_near_vertical(views, y_up), 2u);
  EXPECT_EQ(first_near_vertical(std::span(views).first(2), y_up), std::nullopt);
}

}  // namespace

TEST(WithoutRoundingDust, ZeroesOnlyWhatIsLostInRounding) {
  struct dust_case {
    std::string name;
    point sky, expected;
  };
  const std::vector<dust_case> cases{
      {"rounding beside a unit sky", {-1.0, 3.5e-15, 0.0}, {-1.0, 0.0, 0.0}},
      {"negative zeros", {-0.0, -1.0, -0.0}, {0.0, -1.0, 0.0}},
      {"a small real component stays", {0.6, 1e-8, -0.8}, {0.6, 1e-8, -0.8}},
      {"relative to the length", {1e-20, 5e-35, 0.0}, {1e-20, 0.0, 0.0}},
  };
  for (const dust_case& c : cases) {
    SCOPED_TRACE(c.name);
    const point clean = without_rounding_dust(c.sky);
    EXPECT_EQ(clean, c.expected);
    for (double component : {clean.x, clean.y, clean.z}) {
      EXPECT_FALSE(component == 0.0 && std::signbit(component));
    }
  }
}

TEST(LevelUpVectors, FlyAVerticalLoopInsideWhereverTheRunStarts) {
  // A loop in the x-y plane (y up) round the centre (0, 1, 0), flown once
  // round from the bottom, from a third of the way round (climbing past the
  // vertical) and from the top (upside down, or not, as the rule says).
  const point centre{0.0, 1.0, 0.0};
  constexpr int frames = 90;
  for (double start : {0.0, 2.0 * std::numbers::pi / 3.0, std::numbers::pi}) {
    SCOPED_TRACE(start);
    std::vector<point> positions;
    std::vector<point> views;
    for (int k = 0; k < frames; ++k) {
      const double a = start + 2.0 * std::numbers::pi * k / frames;
      positions.push_back({std::sin(a), 1.0 - std::cos(a), 0.0});
      views.push_back({std::cos(a), std::sin(a), 0.0});
    }
    const std::vector<frame_up> ups = level_up_vectors(views, {0.0, 1.0, 0.0});
    for (int k = 0; k < frames; ++k) {
      SCOPED_TRACE(k);
      const point inward = centre - positions[static_cast<std::size_t>(k)];
      EXPECT_GT(dot(ups[static_cast<std::size_t>(k)].picture_up, inward), 0.99);
    }
  }
}
