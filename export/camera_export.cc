#include "export/camera_export.h"

#include "common/text.h"
#include "common/view_geometry.h"
#include "export/camera_axes.h"
#include "export/gltf.h"

#include <array>

namespace {

struct format_ending {
  std::string_view ending;
  export_format format;
};

constexpr std::array<format_ending, 3> format_endings{
    {{".gltf", export_format::gltf}, {".glb", export_format::glb}, {".chan", export_format::chan}}};

// The .chan file: per frame its number, the mirrored location, the rotation
// as Euler angles (degrees, x then y then z) and the frame's vertical field
// of view in degrees, with the digits of a frame script's coordinates.
std::string chan_text(const export_scene& scene) {
  std::string text;
  for (std::size_t i = 0; i < scene.cameras.size(); ++i) {
    const frame_camera& camera = scene.cameras[i];
    const point t = mirror_z(camera.location);
    const point r = euler_xyz(mirrored_rotation(pov_ray_axes(camera)));
    const double vfov = degrees(frame_vertical_fov(scene, i));
    text += std::to_string(i + 1);
    for (double value : {t.x, t.y, t.z, degrees(r.x), degrees(r.y), degrees(r.z), vfov}) {
      text += ' ';
      append_coordinate_text(text, value + 0.0);  // 0, not -0
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::optional<export_format> export_format_of(std::string_view name) {
  for (const format_ending& f : format_endings) {
    if (name.size() > f.ending.size() &&
        equal_ignoring_case(name.substr(name.size() - f.ending.size()), f.ending)) {
      return f.format;
    }
  }
  return std::nullopt;
}

double frame_vertical_fov(const export_scene& scene, std::size_t index) {
  return vertical_fov(lens_of(scene.lenses, index).angle.value_or(scene.camera_angle),
                      ratio_of(scene.aspect));
}

std::string export_file(export_format format, const export_scene& scene) {
  switch (format) {
    case export_format::gltf:
      return gltf_text(scene);
    case export_format::glb:
      return glb_bytes(scene);
    case export_format::chan:
      break;
  }
  return chan_text(scene);
}
