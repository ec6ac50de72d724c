// The camera's axes as POV-Ray works them out, the same camera in mirrored
// coordinates as a rotation, a quaternion and Euler angles, and the vertical
// field of view of POV-Ray's horizontal angle.

#include "export/camera_axes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Unit vectors built from a few products of numbers of order 1: rounding
// leaves them within a few ulps of exact.
constexpr double close = 1e-12;

void expect_near(const point& a, const point& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, close) << what;
  EXPECT_NEAR(a.y, b.y, close) << what;
  EXPECT_NEAR(a.z, b.z, close) << what;
}

point unit(const point& v) { return (1.0 / length(v)) * v; }

double determinant(const camera_rotation& r) { return dot(r.x, cross(r.y, r.z)); }

// The picture's up found another way: the sky's part across the view.
point up_across(const point& sky, const point& view) { return unit(sky - dot(sky, view) * view); }

struct camera_case {
  const char* name;
  frame_camera camera;
};

const std::vector<camera_case> cameras{
    {"straight ahead", {{0, 0, 0}, {0, 0, 1}}},
    {"backwards", {{1, 2, 3}, {1, 2, -5}}},
    {"sideways and down", {{0, 5, 0}, {3, 1, 2}}},
    {"tilted sky", {{1, 1, 1}, {4, -2, 7}, point{0.3, 0.9, -0.2}}},
    {"sky along -x", {{0, 0, 0}, {0, 2, 5}, point{-1, 0, 0}}},
    {"sky not unit", {{0, 0, 0}, {5, 1, 1}, point{0, 3, 0}}},
    {"upside down", {{0, 0, 0}, {1, 0, 1}, point{0, -1, 0}}},
    {"far from the origin", {{1e6, -2e6, 3e6}, {1e6 + 1, -2e6, 3e6 + 2}}},
};

TEST(PovRayAxes, RightUpAndViewAsPovRayMakesThem) {
  for (const camera_case& c : cameras) {
    SCOPED_TRACE(c.name);
    const picture_axes axes = pov_ray_axes(c.camera);
    const point view = unit(c.camera.look_at - c.camera.location);
    const point sky = c.camera.sky.value_or(point{0, 1, 0});
    expect_near(axes.view, view, "view");
    expect_near(axes.up, up_across(sky, view), "up");
    expect_near(axes.right, unit(cross(sky, view)), "right");
  }
}

// A view along the sky: POV-Ray takes x for the right and the picture's up
// is what is left across the view.
TEST(PovRayAxes, ViewAlongTheSkyTakesXForTheRight) {
  const picture_axes down = pov_ray_axes({{0, 10, 0}, {0, 0, 0}});
  expect_near(down.right, {1, 0, 0}, "right");
  expect_near(down.up, {0, 0, 1}, "up");
  const picture_axes slanted = pov_ray_axes({{0, 0, 0}, {1, 1, 0}, point{1, 1, 0}});
  const point view = unit({1, 1, 0});
  expect_near(slanted.view, view, "view");
  EXPECT_NEAR(dot(slanted.up, view), 0.0, close);
  EXPECT_NEAR(dot(slanted.right, view), 0.0, close);
  EXPECT_NEAR(length(slanted.up), 1.0, close);
  expect_near(cross(slanted.view, slanted.right), slanted.up, "up = view x right");
}

TEST(MirroredRotation, IsProperAndLooksDownMinusZWithUpAlongY) {
  for (const camera_case& c : cameras) {
    SCOPED_TRACE(c.name);
    const picture_axes axes = pov_ray_axes(c.camera);
    const camera_rotation r = mirrored_rotation(axes);
    EXPECT_NEAR(determinant(r), 1.0, close);
    expect_near(-r.z, mirror_z(axes.view), "view");
    expect_near(r.y, mirror_z(axes.up), "up");
    expect_near(r.x, mirror_z(axes.right), "right");
  }
}

TEST(Quaternion, IsUnitAndGivesTheRotationBack) {
  std::vector<frame_camera> all;
  for (const camera_case& c : cameras) all.push_back(c.camera);
  // Every branch of Shepperd's method: each axis turned half round, and the
  // view straight up and down.
  all.push_back({{0, 0, 0}, {0, 0, -1}});
  all.push_back({{0, 0, 0}, {0, 0, -1}, point{0, -1, 0}});
  all.push_back({{0, 0, 0}, {0, 0, 1}, point{0, -1, 0}});
  all.push_back({{0, 0, 0}, {0, 1, 0}, point{0, 0, 1}});
  all.push_back({{0, 0, 0}, {0, -1, 0}, point{0, 0, -1}});
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE("camera " + std::to_string(i));
    const camera_rotation r = mirrored_rotation(pov_ray_axes(all[i]));
    const quaternion q = quaternion_of(r);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, close);
    const camera_rotation back = rotation_of(q);
    expect_near(back.x, r.x, "x");
    expect_near(back.y, r.y, "y");
    expect_near(back.z, r.z, "z");
  }
}

TEST(Quaternion, NeighboursStayOnOneSide) {
  // A camera turning round and round, and tumbling: without the choice of
  // side, Shepperd's method flips the sign on the way.
  std::vector<quaternion> rotations;
  std::vector<camera_rotation> expected;
  for (int i = 0; i < 400; ++i) {
    const double a = i * 0.05;
    const frame_camera camera{{0, 0, 0},
                              {std::cos(a), std::sin(0.3 * a), std::sin(a)},
                              point{std::sin(0.7 * a), 1.0, 0.2}};
    expected.push_back(mirrored_rotation(pov_ray_axes(camera)));
    rotations.push_back(quaternion_of(expected.back()));
  }
  bool flipped = false;
  for (std::size_t i = 1; i < rotations.size(); ++i) {
    const quaternion& a = rotations[i - 1];
    const quaternion& b = rotations[i];
    flipped = flipped || a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0;
  }
  ASSERT_TRUE(flipped) << "the turning camera should need the choice of side";
  keep_on_one_side(rotations);
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    if (i > 0) {
      const quaternion& a = rotations[i - 1];
      const quaternion& b = rotations[i];
      EXPECT_GT(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.0);
    }
    const camera_rotation back = rotation_of(rotations[i]);
    expect_near(back.x, expected[i].x, "x");
    expect_near(back.z, expected[i].z, "z");
  }
}

// Rz(c) Ry(b) Rx(a), applied to each axis in turn.
camera_rotation from_euler(const point& e) {
  auto turn = [&](const point& p) {
    const point x{p.x, std::cos(e.x) * p.y - std::sin(e.x) * p.z,
                  std::sin(e.x) * p.y + std::cos(e.x) * p.z};
    const point y{std::cos(e.y) * x.x + std::sin(e.y) * x.z, x.y,
                  -std::sin(e.y) * x.x + std::cos(e.y) * x.z};
    return point{std::cos(e.z) * y.x - std::sin(e.z) * y.y,
                 std::sin(e.z) * y.x + std::cos(e.z) * y.y, y.z};
  };
  return {turn({1, 0, 0}), turn({0, 1, 0}), turn({0, 0, 1})};
}

TEST(EulerXyz, RebuildsTheRotation) {
  std::vector<frame_camera> all;
  for (const camera_case& c : cameras) all.push_back(c.camera);
  // Gimbal lock: the y angle a quarter turn either way, the picture's right
  // along the mirrored scene's z.
  all.push_back({{0, 0, 0}, {1, 0, 0}, point{0, 1, 0}});
  all.push_back({{0, 0, 0}, {-1, 0, 0}});
  all.push_back({{0, 0, 0}, {0, 1, 0}, point{1, 0, 0}});
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE("camera " + std::to_string(i));
    const camera_rotation r = mirrored_rotation(pov_ray_axes(all[i]));
    const camera_rotation back = from_euler(euler_xyz(r));
    expect_near(back.x, r.x, "x");
    expect_near(back.y, r.y, "y");
    expect_near(back.z, r.z, "z");
  }
}

TEST(VerticalFov, FromTheHorizontalAngleAtTheAspect) {
  // POV-Ray's default camera (right 4/3, up 1, direction 1) sees 2 atan(1/2)
  // upright.
  EXPECT_NEAR(vertical_fov(2.0 * std::atan(2.0 / 3.0) * 180.0 / std::numbers::pi, 4.0 / 3.0),
              2.0 * std::atan(0.5), close);
  // A square picture sees as far up as across.
  EXPECT_NEAR(vertical_fov(50.0, 1.0), 50.0 * std::numbers::pi / 180.0, close);
  // Wide pictures: tan(yfov / 2) * aspect = tan(angle / 2).
  for (double aspect : {16.0 / 9.0, 2.39, 0.5}) {
    SCOPED_TRACE(aspect);
    EXPECT_NEAR(std::tan(vertical_fov(70.0, aspect) / 2.0) * aspect,
                std::tan(35.0 * std::numbers::pi / 180.0), close);
  }
}

}  // namespace
