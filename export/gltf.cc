#include "export/gltf.h"

#include "export/base64.h"
#include "export/camera_axes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The camera's clipping planes against the size of the scene (the diagonal of
// the box round every point exported): near enough to show a camera brushing
// past a control point, far enough for the scene round the path, and a ratio
// (1e6) that a 24-bit depth buffer still resolves.
constexpr double znear_fraction = 1e-3;
constexpr double zfar_factor = 1e3;

// glTF's (OpenGL's) numbers for a float component, a vertex buffer and the
// primitives' modes.
constexpr int float_component = 5126;
constexpr int array_buffer = 34962;
constexpr int points_mode = 0;
constexpr int line_strip_mode = 3;

// One accessor and the buffer view it alone reads: float values with
// `components` per element.
struct float_block {
  std::vector<float> values;
  int components = 3;
  bool vertices = false;  // read as vertex positions
};

// The blocks of the buffer, in their order in it and their accessors' order;
// the cameras' fields of view, when they are animated, come last.
enum block_index : int {
  times_block,
  camera_translations,
  camera_rotations,
  path_block,
  control_block,
  target_translations,
  target_path_block
};

// The extension that animates a property named by a JSON pointer, here the
// camera's yfov; and that pointer.
constexpr std::string_view animation_pointer = "KHR_animation_pointer";
constexpr std::string_view yfov_pointer = "/cameras/0/perspective/yfov";

std::string number_text(double value) {
  std::array<char, 32> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), end};
}

void append_numbers(std::string& json, std::span<const double> values) {
  json += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) json += ',';
    json += number_text(values[i]);
  }
  json += ']';
}

float_block point_block(std::span<const point> points, bool vertices) {
  float_block block{{}, 3, vertices};
  block.values.reserve(points.size() * 3);
  for (const point& p : points) {
    const point m = mirror_z(p);
    block.values.insert(block.values.end(), {static_cast<float>(m.x), static_cast<float>(m.y),
                                             static_cast<float>(m.z)});
  }
  return block;
}

float_block time_block(std::size_t frames, int fps) {
  float_block block{{}, 1, false};
  block.values.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    block.values.push_back(static_cast<float>(static_cast<double>(i) / fps));
  }
  return block;
}

float_block rotation_block(std::span<const quaternion> rotations) {
  float_block block{{}, 4, false};
  block.values.reserve(rotations.size() * 4);
  for (const quaternion& q : rotations) {
    block.values.insert(block.values.end(), {static_cast<float>(q.x), static_cast<float>(q.y),
                                             static_cast<float>(q.z), static_cast<float>(q.w)});
  }
  return block;
}

// Each frame's vertical field of view in radians.
float_block fov_block(const export_scene& scene) {
  float_block block{{}, 1, false};
  block.values.reserve(scene.cameras.size());
  for (std::size_t i = 0; i < scene.cameras.size(); ++i) {
    block.values.push_back(static_cast<float>(frame_vertical_fov(scene, i)));
  }
  return block;
}

// The cameras' rotations, each as a quaternion on the side of the one before.
std::vector<quaternion> camera_rotations_of(std::span<const frame_camera> cameras) {
  std::vector<quaternion> rotations;
  rotations.reserve(cameras.size());
  for (const frame_camera& camera : cameras) {
    rotations.push_back(quaternion_of(mirrored_rotation(pov_ray_axes(camera))));
  }
  keep_on_one_side(rotations);
  return rotations;
}

std::vector<point> locations_of(std::span<const frame_camera> cameras) {
  std::vector<point> locations;
  locations.reserve(cameras.size());
  for (const frame_camera& camera : cameras) locations.push_back(camera.location);
  return locations;
}

// The diagonal of the box round every point of the scene (1 for a box of no size).
double scene_size(const export_scene& scene) {
  constexpr double huge = std::numeric_limits<double>::max();
  point low{huge, huge, huge};
  point high = -low;
  auto take = [&](const point& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  };
  for (const frame_camera& camera : scene.cameras) {
    take(camera.location);
    take(camera.look_at);
  }
  for (std::span<const point> points : {scene.path, scene.control_points, scene.target_path}) {
    for (const point& p : points) take(p);
  }
  const double size = distance(low, high);
  return size > 0.0 ? size : 1.0;
}

// Everything of the scene but its buffer's place: the blocks and the camera's
// first pose.
struct gltf_content {
  std::vector<float_block> blocks;
  point first_translation;
  quaternion first_rotation;
  bool target = false;
  int fov_block = -1;  // the block of the animated fields of view; -1: not animated
};

gltf_content content_of(const export_scene& scene) {
  gltf_content c;
  const std::vector<quaternion> rotations = camera_rotations_of(scene.cameras);
  const std::vector<point> locations = locations_of(scene.cameras);
  c.first_translation = mirror_z(locations.front());
  c.first_rotation = rotations.front();
  c.target = !scene.target_path.empty();
  c.blocks.push_back(time_block(scene.cameras.size(), scene.fps));
  c.blocks.push_back(point_block(locations, false));
  c.blocks.push_back(rotation_block(rotations));
  c.blocks.push_back(point_block(scene.path, true));
  c.blocks.push_back(point_block(scene.control_points, true));
  if (c.target) {
    c.blocks.push_back(point_block(scene.target_path.first(scene.cameras.size()), false));
    c.blocks.push_back(point_block(scene.target_path, true));
  }
  if (std::ranges::any_of(scene.lenses, [](const frame_lens& f) { return f.angle.has_value(); })) {
    c.fov_block = static_cast<int>(c.blocks.size());
    c.blocks.push_back(fov_block(scene));
  }
  return c;
}

// `value`'s low 32 bits, little-endian (as glTF's binary data is).
void append_u32(std::string& bytes, std::size_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift & 0xff);
}

void append_float_bytes(std::string& bytes, std::span<const float> values) {
  for (float value : values) append_u32(bytes, std::bit_cast<std::uint32_t>(value));
}

std::string buffer_bytes(const gltf_content& c) {
  std::string bytes;
  for (const float_block& block : c.blocks) append_float_bytes(bytes, block.values);
  return bytes;
}

std::string_view accessor_type(int components) {
  return components == 1 ? "SCALAR" : components == 3 ? "VEC3" : "VEC4";
}

// Each component's least and largest value, as the floats hold them.
void append_bounds(std::string& json, const float_block& block) {
  const auto n = static_cast<std::size_t>(block.components);
  std::vector<double> low(n, std::numeric_limits<double>::max());
  std::vector<double> high(n, std::numeric_limits<double>::lowest());
  for (std::size_t i = 0; i < block.values.size(); ++i) {
    low[i % n] = std::min(low[i % n], static_cast<double>(block.values[i]));
    high[i % n] = std::max(high[i % n], static_cast<double>(block.values[i]));
  }
  json += ",\"min\":";
  append_numbers(json, low);
  json += ",\"max\":";
  append_numbers(json, high);
}

void append_accessors_and_views(std::string& json, const gltf_content& c) {
  std::string views = ",\"bufferViews\":[";
  json += ",\"accessors\":[";
  std::size_t offset = 0;
  for (std::size_t i = 0; i < c.blocks.size(); ++i) {
    const float_block& block = c.blocks[i];
    const std::size_t length = block.values.size() * sizeof(float);
    const std::string comma = i > 0 ? "," : "";
    json += comma + "{\"bufferView\":" + std::to_string(i) +
            ",\"componentType\":" + std::to_string(float_component) +
            ",\"count\":" + std::to_string(block.values.size() / block.components) +
            ",\"type\":\"" + std::string(accessor_type(block.components)) + "\"";
    append_bounds(json, block);
    json += '}';
    views += comma + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(length);
    if (block.vertices) views += ",\"target\":" + std::to_string(array_buffer);
    views += '}';
    offset += length;
  }
  json += ']' + views + ']';
}

// A line through the points of `block`; a single point, which makes no line,
// as a point.
int line_mode(const float_block& block) {
  return block.values.size() >= 2 * 3 ? line_strip_mode : points_mode;
}

std::string mesh_json(std::string_view name, int accessor, int mode) {
  return "{\"name\":\"" + std::string(name) +
         "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(accessor) +
         "},\"mode\":" + std::to_string(mode) + "}]}";
}

void append_nodes_and_meshes(std::string& json, const gltf_content& c) {
  const quaternion& q = c.first_rotation;
  const point& t = c.first_translation;
  json += ",\"scene\":0,\"scenes\":[{\"name\":\"travoy\",\"nodes\":";
  json += c.target ? "[0,1,2,3,4]}]" : "[0,1,2]}]";
  json += ",\"nodes\":[{\"name\":\"camera\",\"camera\":0,\"translation\":";
  append_numbers(json, std::array{t.x, t.y, t.z});
  json += ",\"rotation\":";
  append_numbers(json, std::array{q.x, q.y, q.z, q.w});
  json += "},{\"name\":\"path\",\"mesh\":0},{\"name\":\"control points\",\"mesh\":1}";
  if (c.target) {
    const std::vector<float>& first = c.blocks[target_translations].values;
    json += ",{\"name\":\"target\",\"translation\":";
    append_numbers(json, std::array{static_cast<double>(first[0]), static_cast<double>(first[1]),
                                    static_cast<double>(first[2])});
    json += "},{\"name\":\"target path\",\"mesh\":2}";
  }
  json += "],\"meshes\":[" + mesh_json("path", path_block, line_mode(c.blocks[path_block])) + ',' +
          mesh_json("control points", control_block, points_mode);
  if (c.target)
    json +=
        ',' + mesh_json("target path", target_path_block, line_mode(c.blocks[target_path_block]));
  json += ']';
}

void append_camera(std::string& json, const export_scene& scene) {
  const double aspect = ratio_of(scene.aspect);
  const double size = scene_size(scene);
  json += ",\"cameras\":[{\"name\":\"camera\",\"type\":\"perspective\",\"perspective\":{";
  json += "\"aspectRatio\":" + number_text(aspect) +
          ",\"yfov\":" + number_text(frame_vertical_fov(scene, 0)) +
          ",\"znear\":" + number_text(znear_fraction * size) +
          ",\"zfar\":" + number_text(zfar_factor * size) + "}}]";
}

std::string channel_json(int sampler, int node, std::string_view path) {
  return "{\"sampler\":" + std::to_string(sampler) +
         ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + std::string(path) +
         "\"}}";
}

std::string sampler_json(int output) {
  return "{\"input\":" + std::to_string(times_block) + ",\"output\":" + std::to_string(output) +
         ",\"interpolation\":\"LINEAR\"}";
}

// The channel that animates the camera's yfov, the property KHR_animation_pointer names.
std::string yfov_channel_json(int sampler) {
  return "{\"sampler\":" + std::to_string(sampler) +
         ",\"target\":{\"path\":\"pointer\",\"extensions\":{\"" + std::string(animation_pointer) +
         "\":{\"pointer\":\"" + std::string(yfov_pointer) + "\"}}}}";
}

void append_animation(std::string& json, const gltf_content& c) {
  json += ",\"animations\":[{\"name\":\"move\",\"samplers\":[" + sampler_json(camera_translations) +
          ',' + sampler_json(camera_rotations);
  if (c.target) json += ',' + sampler_json(target_translations);
  if (c.fov_block >= 0) json += ',' + sampler_json(c.fov_block);
  json +=
      "],\"channels\":[" + channel_json(0, 0, "translation") + ',' + channel_json(1, 0, "rotation");
  // The target is the scene's fourth node.
  if (c.target) json += ',' + channel_json(2, 3, "translation");
  if (c.fov_block >= 0) json += ',' + yfov_channel_json(c.target ? 3 : 2);
  json += "]}]";
}

// The JSON of the scene, its buffer given by `buffer` (the one entry of
// "buffers").
std::string scene_json(const export_scene& scene, const gltf_content& c,
                       const std::string& buffer) {
  std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Travoy\"}";
  if (c.fov_block >= 0) json += ",\"extensionsUsed\":[\"" + std::string(animation_pointer) + "\"]";
  append_nodes_and_meshes(json, c);
  append_camera(json, scene);
  append_animation(json, c);
  append_accessors_and_views(json, c);
  json += ",\"buffers\":[" + buffer + "]}\n";
  return json;
}

// The GLB container's magic ("glTF"), version and chunk types ("JSON", "BIN\0").
constexpr std::uint32_t glb_magic = 0x46546c67;
constexpr std::uint32_t glb_version = 2;
constexpr std::uint32_t json_chunk = 0x4e4f534a;
constexpr std::uint32_t bin_chunk = 0x004e4942;

}  // namespace

std::string gltf_text(const export_scene& scene) {
  const gltf_content c = content_of(scene);
  const std::string bytes = buffer_bytes(c);
  std::string buffer = "{\"byteLength\":" + std::to_string(bytes.size()) +
                       ",\"uri\":\"data:application/octet-stream;base64,";
  append_base64(buffer, bytes);
  buffer += "\"}";
  return scene_json(scene, c, buffer);
}

std::string glb_bytes(const export_scene& scene) {
  const gltf_content c = content_of(scene);
  const std::string bytes = buffer_bytes(c);
  std::string json = scene_json(scene, c, "{\"byteLength\":" + std::to_string(bytes.size()) + "}");
  json.resize((json.size() + 3) / 4 * 4, ' ');
  // Every block is of 4-byte floats, so the buffer needs no padding.
  std::string glb;
  glb.reserve(28 + json.size() + bytes.size());
  append_u32(glb, glb_magic);
  append_u32(glb, glb_version);
  append_u32(glb, 12 + 8 + json.size() + 8 + bytes.size());
  append_u32(glb, json.size());
  append_u32(glb, json_chunk);
  glb += json;
  append_u32(glb, bytes.size());
  append_u32(glb, bin_chunk);
  glb += bytes;
  return glb;
}
