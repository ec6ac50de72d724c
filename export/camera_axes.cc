#include "export/camera_axes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// POV-Ray's own EPSILON: a right vector (sky x view) whose every coordinate
// is smaller than this is taken for sky and view being parallel.
constexpr double pov_ray_epsilon = 1e-10;

// POV-Ray's default right direction, used where sky x view vanishes.
constexpr point pov_ray_right{1.0, 0.0, 0.0};

point unit(const point& v) { return (1.0 / length(v)) * v; }

bool vanishes(const point& v) {
  return std::abs(v.x) < pov_ray_epsilon && std::abs(v.y) < pov_ray_epsilon &&
         std::abs(v.z) < pov_ray_epsilon;
}

// Below this cos b the x and z angles of euler_xyz are read from entries that
// are cos b times theirs plus rounding (about 1e-16): their error, 1e-16 / cos
// b, would pass 1e-8 radians, while leaving the z angle out (gimbal lock)
// errs by no more than cos b itself.
constexpr double gimbal_cosine = 1e-8;

double degrees_to_radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

picture_axes pov_ray_axes(const frame_camera& camera) {
  const point view = unit(camera.look_at - camera.location);
  const point sky = camera.sky.value_or(pov_ray_up);
  point right = cross(sky, view);
  if (vanishes(right)) {
    // The fallback right need not be perpendicular to the view.
    const point up = unit(cross(view, pov_ray_right));
    return {view, cross(up, view), up};
  }
  right = unit(right);
  return {view, right, cross(view, right)};
}

camera_rotation mirrored_rotation(const picture_axes& axes) {
  return {mirror_z(axes.right), mirror_z(axes.up), -mirror_z(axes.view)};
}

quaternion quaternion_of(const camera_rotation& r) {
  // m[row][column]: the columns are the rotated axes.
  const double m00 = r.x.x, m10 = r.x.y, m20 = r.x.z;
  const double m01 = r.y.x, m11 = r.y.y, m21 = r.y.z;
  const double m02 = r.z.x, m12 = r.z.y, m22 = r.z.z;
  const double trace = m00 + m11 + m22;
  quaternion q;
  if (trace > 0.0) {
    const double s = 2.0 * std::sqrt(1.0 + trace);
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4.0};
  } else if (m00 > m11 && m00 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    q = {s / 4.0, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    q = {(m01 + m10) / s, s / 4.0, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, s / 4.0, (m10 - m01) / s};
  }
  const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

camera_rotation rotation_of(const quaternion& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  return {{1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + z * w), 2.0 * (x * z - y * w)},
          {2.0 * (x * y - z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + x * w)},
          {2.0 * (x * z + y * w), 2.0 * (y * z - x * w), 1.0 - 2.0 * (x * x + y * y)}};
}

void keep_on_one_side(std::span<quaternion> rotations) {
  for (std::size_t i = 1; i < rotations.size(); ++i) {
    const quaternion& before = rotations[i - 1];
    quaternion& q = rotations[i];
    if (before.x * q.x + before.y * q.y + before.z * q.z + before.w * q.w < 0.0) {
      q = {-q.x, -q.y, -q.z, -q.w};
    }
  }
}

point euler_xyz(const camera_rotation& r) {
  // R = Rz(c) Ry(b) Rx(a): R20 = -sin b, R21 = cos b sin a, R22 = cos b cos a,
  // R10 = sin c cos b, R00 = cos c cos b.
  const double cos_b = std::hypot(r.x.x, r.x.y);
  const double b = std::atan2(-r.x.z, cos_b);
  if (cos_b > gimbal_cosine) return {std::atan2(r.y.z, r.z.z), b, std::atan2(r.x.y, r.x.x)};
  // cos b about 0: only a - c (or a + c) is fixed; with c = 0, R11 = cos a and
  // R12 = -sin a.
  return {std::atan2(-r.z.y, r.y.y), b, 0.0};
}

double vertical_fov(double horizontal_degrees, double aspect) {
  return 2.0 * std::atan(std::tan(degrees_to_radians(horizontal_degrees) / 2.0) / aspect);
}
