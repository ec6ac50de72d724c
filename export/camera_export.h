#pragma once

// The run's cameras for other programs, as the bytes of the file: a glTF 2.0
// scene (.gltf, its buffer embedded as a base64 data URI, or the binary .glb)
// with the camera flying the path frame by frame, the path, the control
// points and a target path; or a Nuke .chan file, one line per frame. Both in
// right-handed, y-up coordinates: POV-Ray's with z mirrored.

#include "cameras/cameras.h"
#include "common/point.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class export_format { gltf, glb, chan };

// The format a file name's ending asks for (".gltf", ".glb", ".chan", in any
// case), or nothing.
std::optional<export_format> export_format_of(std::string_view name);

// A picture's width to its height, as --aspect=W:H gives it.
struct aspect_ratio {
  double width = 4.0;
  double height = 3.0;
};

// The width over the height.
inline double ratio_of(const aspect_ratio& a) { return a.width / a.height; }

// Everything an exported file holds of the run.
struct export_scene {
  std::span<const frame_camera> cameras;  // one per frame, as the frame scripts hold them
  std::span<const frame_lens> lenses;     // one per camera; empty: no frame sets its lens
  std::span<const point> path;            // the camera path's positions (a closed path's +1)
  std::span<const point> control_points;  // the points the path is made from
  std::span<const point> target_path;     // with --target, its positions; else empty
  double camera_angle = 0.0;              // the template camera's horizontal angle, degrees,
                                          // for the frames that carry no angle of their own
  aspect_ratio aspect{};                  // the picture's shape
  int fps = 25;                           // frame f is at time (f - 1) / fps
};

// The vertical field of view in radians of frame `index` (from 0) at the
// scene's aspect, from the horizontal angle its picture has: its lens's own
// (a keyed angle, a dolly zoom), else the template's.
double frame_vertical_fov(const export_scene& scene, std::size_t index);

// The file of `format` for `scene`, which has at least one camera.
// glTF: one scene; a node "camera" with a perspective camera (yfov from frame
// 1's angle at the aspect, aspectRatio, znear and zfar a thousandth and a
// thousand times the scene's size), its translation and rotation at frame 1
// and one animation sampling both at every frame (LINEAR, neighbouring
// quaternions on one side); a node "path" (a line strip of every position), a
// node "control points" (points); with a target path a node "target"
// animated along it and a node "target path" (a line strip). When the
// cameras carry angles of their own, the animation also samples the yfov at
// every frame through the KHR_animation_pointer extension, listed as used
// and not as required: a viewer without it shows frame 1's field of view.
// Chan: per frame "frame tx ty tz rx ry rz vfov", the rotation in degrees
// about x, then y, then z, the frame's vertical field of view in degrees.
std::string export_file(export_format format, const export_scene& scene);
