#pragma once

// Which way a POV-Ray camera faces, worked out as POV-Ray does it, and the
// same camera in the right-handed, y-up coordinates of glTF and Nuke (z
// mirrored): its axes, its rotation as a unit quaternion and as Euler angles,
// and its vertical field of view.

#include "cameras/cameras.h"
#include "common/point.h"

#include <span>

// A camera's picture axes, unit vectors: the view direction, the picture's
// right and its up.
struct picture_axes {
  point view;
  point right;
  point up;
};

// The axes POV-Ray gives the picture of `camera`: view = look_at - location
// (normalised), right = sky x view (POV-Ray's default sky 0,1,0 when the
// camera has none), normalised, and up = view x right, in POV-Ray's own
// left-handed coordinates. Where sky and view are parallel POV-Ray falls back
// to its default right direction (x); the up is then made perpendicular to
// the view and the right to both, so the axes stay orthonormal.
picture_axes pov_ray_axes(const frame_camera& camera);

// The point in the mirrored coordinates: (x, y, -z).
inline point mirror_z(const point& p) { return {p.x, p.y, -p.z}; }

// The axes of a right-handed camera that looks down its -z with +y up, in
// the mirrored coordinates: x the mirrored right, y the mirrored up, z the
// mirrored view reversed. Its rotation is proper, and it sees the mirrored
// scene as POV-Ray renders the original.
struct camera_rotation {
  point x;
  point y;
  point z;
};

camera_rotation mirrored_rotation(const picture_axes& axes);

// A rotation as a quaternion; glTF stores it as x, y, z, w.
struct quaternion {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

// The unit quaternion of the rotation whose columns are r.x, r.y, r.z
// (Shepperd's method: the largest of w, x, y, z found from the diagonal
// first, so that no division is by a small number).
quaternion quaternion_of(const camera_rotation& r);

// The rotation of a unit quaternion, its columns the rotated axes.
camera_rotation rotation_of(const quaternion& q);

// Turns each quaternion after the first into its negative (the same
// rotation) where that is nearer the one before it, so that no neighbouring
// pair differs in sign and interpolation between them takes the short way.
void keep_on_one_side(std::span<quaternion> rotations);

// The Euler angles in radians, about x, then y, then z (the rotation is
// Rz Ry Rx, the order Blender calls XYZ), of `r`; where the y angle is a
// quarter turn (gimbal lock) the z angle is 0.
point euler_xyz(const camera_rotation& r);

// The vertical field of view in radians of a picture `aspect` (width /
// height) wide whose horizontal field of view is `horizontal_degrees`, as
// POV-Ray's angle gives it.
double vertical_fov(double horizontal_degrees, double aspect);
