#include "cameras/camera_lens.h"

#include "cameras/cameras.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

// The dolly zoom's tan(angle / 2) x distance holds to this relative error:
// a few roundings of tan and atan, each within an ulp or two.
constexpr double dolly_invariant_tolerance = 1e-9;

double tan_half(double degrees) { return std::tan(degrees * std::numbers::pi / 360.0); }

// The level cameras of a climbing, turning path that looks ahead along it.
std::vector<frame_camera> level_cameras(int frames) {
  run_path path;
  for (int i = 0; i <= frames; ++i) {
    const double t = i / static_cast<double>(frames);
    path.camera.position.push_back({10.0 * std::cos(3.0 * t), 4.0 * t, 10.0 * std::sin(3.0 * t)});
  }
  path.camera.control_points = path.camera.position;
  look_rule rule{false, 0.0, false};
  rule.orientation.level = true;
  result<std::vector<frame_camera>> made = cameras_of_run(path, frames, rule);
  EXPECT_TRUE(made);
  return made ? *made : std::vector<frame_camera>{};
}

// The picture's up vector of a camera: its sky across its view, unit length.
point picture_up(const frame_camera& c) {
  const point view = c.look_at - c.location;
  const point v = (1.0 / length(view)) * view;
  const point across = *c.sky - dot(*c.sky, v) * v;
  return (1.0 / length(across)) * across;
}

TEST(Lens, DollyZoomHoldsTheSubjectsSize) {
  // A camera pulling back from a subject at the origin, then in past its start.
  std::vector<frame_camera> cameras;
  for (int i = 0; i < 60; ++i) {
    const double d = 3.0 + 20.0 * std::sin(i * 0.05);
    cameras.push_back({{0.3 * d, 1.0, -d}, {0, 0, 0}});
  }
  for (const double first_angle : {10.0, 40.0, 100.0}) {
    SCOPED_TRACE(first_angle);
    std::vector<frame_camera> zoomed = cameras;
    std::vector<frame_lens> lenses;
    lens_rule rule;
    rule.first_angle = first_angle;
    rule.dolly_zoom = true;
    ASSERT_FALSE(apply_lens(rule, zoomed, lenses));
    ASSERT_EQ(lenses.size(), cameras.size());
    const double held = tan_half(first_angle) * distance(cameras[0].location, cameras[0].look_at);
    EXPECT_DOUBLE_EQ(*lenses[0].angle, first_angle);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      const frame_camera& c = zoomed[i];
      ASSERT_TRUE(lenses[i].angle);
      EXPECT_FALSE(lenses[i].focal_point);
      EXPECT_NEAR(tan_half(*lenses[i].angle) * distance(c.location, c.look_at), held,
                  dolly_invariant_tolerance * held);
    }
  }
  // A keyed angle at frame 1 is the one the zoom holds, wherever else it is keyed.
  std::vector<frame_camera> keyed = cameras;
  std::vector<frame_lens> lenses;
  lens_rule rule;
  rule.angle_keys = {{1.0, 30.0}, {30.0, 90.0}};
  rule.first_angle = 67.38;
  rule.dolly_zoom = true;
  ASSERT_FALSE(apply_lens(rule, keyed, lenses));
  ASSERT_EQ(lenses.size(), cameras.size());
  EXPECT_DOUBLE_EQ(*lenses[0].angle, 30.0);
  EXPECT_NEAR(tan_half(*lenses[40].angle) * distance(keyed[40].location, keyed[40].look_at),
              tan_half(30.0) * distance(keyed[0].location, keyed[0].look_at), 1e-9 * 30.0);
}

TEST(Lens, DollyZoomRefusesAnAngleOutsideAHalfTurnNamingTheFrame) {
  // From 1e6 units away to 1e-10: the angle written would be 180 degrees.
  std::vector<frame_camera> cameras{
      {{0, 0, -1e6}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 0}}, {{0, 0, -1e-10}, {0, 0, 0}}};
  lens_rule rule;
  rule.first_angle = 60.0;
  rule.dolly_zoom = true;
  std::vector<frame_lens> lenses;
  status refused = apply_lens(rule, cameras, lenses);
  ASSERT_TRUE(refused);
  EXPECT_EQ(message_text(*refused),
            "\nERROR: Dolly zoom needs an angle of 180 degrees at frame 3\n\n");
}

TEST(Lens, ZeroRollKeysGiveExactlyTheLevelSkies) {
  const std::vector<frame_camera> level = level_cameras(40);
  std::vector<frame_camera> rolled = level;
  lens_rule rule;
  rule.roll_keys = {{1.0, 0.0}, {20.0, 0.0}, {40.0, 0.0}};
  // A roll alone sets no lens: the run keeps none beside its cameras.
  std::vector<frame_lens> lenses(1);
  ASSERT_FALSE(apply_lens(rule, rolled, lenses));
  EXPECT_TRUE(lenses.empty());
  for (std::size_t i = 0; i < level.size(); ++i) {
    ASSERT_TRUE(rolled[i].sky);
    EXPECT_EQ(*rolled[i].sky, *level[i].sky) << "frame " << i + 1;
  }
}

TEST(Lens, RollTurnsThePictureAboutItsViewTowardsItsRight) {
  // Looking along +z with +y up, POV-Ray's picture right is +x.
  std::vector<frame_camera> ahead{{{0, 0, 0}, {0, 0, 5}, point{0, 3, 1}}};
  lens_rule rule;
  rule.roll_keys = {{1.0, 90.0}};
  std::vector<frame_lens> lenses;
  ASSERT_FALSE(apply_lens(rule, ahead, lenses));
  EXPECT_NEAR(ahead[0].sky->x, 1.0, 1e-15);
  EXPECT_NEAR(ahead[0].sky->y, 0.0, 1e-15);
  EXPECT_NEAR(ahead[0].sky->z, 0.0, 1e-15);

  // Along a path: at each key the picture turns by the keyed roll from level.
  const std::vector<frame_camera> level = level_cameras(40);
  std::vector<frame_camera> rolled = level;
  rule.roll_keys = {{5.0, -10.0}, {25.0, 35.0}, {40.0, 0.0}};
  ASSERT_FALSE(apply_lens(rule, rolled, lenses));
  for (const value_key& k : rule.roll_keys) {
    const auto i = static_cast<std::size_t>(k.frame) - 1;
    const point view = level[i].look_at - level[i].location;
    const point up = picture_up(level[i]);
    const point turned = picture_up(rolled[i]);
    // The signed angle from up to turned about the view, positive to the right
    // (right = up x view, as POV-Ray's sky x direction).
    const point right = cross(up, (1.0 / length(view)) * view);
    const double roll = std::atan2(dot(turned, right), dot(turned, up)) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(roll, k.value, 1e-9) << "frame " << k.frame;
    EXPECT_NEAR(dot(turned, view), 0.0, 1e-9);
  }
}

TEST(Lens, FocusFollowsTheLookPoint) {
  std::vector<frame_camera> cameras{{{0, 0, 0}, {1, 2, 3}}, {{1, 0, 0}, {4, 5, 6}}};
  lens_rule rule;
  rule.focus = true;
  std::vector<frame_lens> lenses;
  ASSERT_FALSE(apply_lens(rule, cameras, lenses));
  ASSERT_EQ(lenses.size(), cameras.size());
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(lenses[i].focal_point, cameras[i].look_at);
    EXPECT_FALSE(lenses[i].angle);
  }
}

TEST(Lens, AnchorsMeetTheirKeyFramesOrTheNearestPositions) {
  std::vector<frame_camera> cameras;
  for (int i = 0; i < 11; ++i) cameras.push_back({{static_cast<double>(i), 0, 0}, {20, 0, 0}});
  struct row {
    const char* name;
    std::vector<setting_anchor> anchors;
    std::vector<value_key> expected;
  };
  const row rows[] = {
      {"keyed and nearest",
       {{{0, 0, 0}, 1.0, 1, 11, 30}, {{3.4, 1, 0}, {}, 1, 11, 40}, {{9, 0, 0}, 10.5, 1, 11, 50}},
       {{1, 30}, {4, 40}, {10.5, 50}}},
      {"nearest held to its window", {{{9, 0, 0}, {}, 2, 5, 40}}, {{5, 40}}},
      {"never before the key before",
       {{{6, 0, 0}, {}, 1, 11, 10}, {{2, 0, 0}, {}, 1, 11, 20}},
       {{7, 10}, {8, 20}}},
      {"the later of one frame counts",
       {{{4, 0, 0}, {}, 1, 11, 10}, {{4, 0, 0}, 5.0, 1, 11, 20}},
       {{5, 20}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<value_key> keys = keys_of_anchors(r.anchors, cameras);
    ASSERT_EQ(keys.size(), r.expected.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(keys[k].frame, r.expected[k].frame) << k;
      EXPECT_EQ(keys[k].value, r.expected[k].value) << k;
    }
  }
}

}  // namespace
