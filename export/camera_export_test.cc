// The exported files: which ending asks for which format, the .glb holding
// the .gltf's JSON and buffer, the buffer's frames (times, mirrored
// locations, rotations that show the POV-Ray picture), the scene's nodes and
// camera, and the .chan lines.

#include "export/camera_export.h"

#include "export/camera_axes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds small made-up flights, exports them to strings in memory and reads those back with
// decoders written here for little-endian words, base64 and floats. Tests that look into the glTF
// buffer walk it in the exporter's block order, so a change to that order or to a block's size has
// to be made here too. Expected rotations come from the same axis helpers the exporter calls,
// while the per-frame angles of the last test are worked out separately.
TEST(ExportFormat, FromTheEnding) {
  struct row {
    const char* name;
    std::optional<export_format> format;
  };
  // A bare ".gltf" gives nothing because a name must be longer than its ending, and "shotgltf"
  // fails for want of the dot.
  const row rows[] = {
      {"shot.gltf", export_format::gltf},
      {"shot.glb", export_format::glb},
      {"a/b.chan", export_format::chan},
      {"SHOT.GLTF", export_format::gltf},
      {"x.Chan", export_format::chan},
      {"shot.gltf.txt", std::nullopt},
      {"shot.json", std::nullopt},
      {".gltf", std::nullopt},
      {"shot", std::nullopt},
      {"shotgltf", std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(export_format_of(r.name), r.format);
  }
}

// A short flight round a tower with a target path beside it, the last frames
// tumbling over so that the quaternions must change side.
struct flight {
  // These vectors own what scene() hands out as spans, so a flight must outlive its scenes and not
  // be resized while one is in use.
  std::vector<frame_camera> cameras;
  std::vector<frame_lens> lenses;  // none unless a test sets them
  std::vector<point> path;
  std::vector<point> control{{0, 0, 0}, {10, 5, 3}, {20, 0, -4}, {5, 8, 9}};
  std::vector<point> target;

  // Needs at least one frame, since closing the path reads its front.
  explicit flight(int frames) {
    for (int i = 0; i < frames; ++i) {
      const double a = 0.3 * i;
      path.push_back({10 * std::cos(a), 2 + 0.1 * i, 10 * std::sin(a)});
      target.push_back({std::sin(a), 1, 0});
      // The third point turns at half the angle a: its y is cos(1.5) > 0 at i = 10 and cos(1.65) <
      // 0 at i = 11, so only flights of 12 frames or more tip it over.
      cameras.push_back(
          {path.back(), target.back(), point{std::sin(0.5 * a), std::cos(0.5 * a), 0}});
    }
    // Closes the path, which leaves it one point longer than the cameras and the target.
    path.push_back(path.front());
  }

  // The fields are filled by position: after the spans come a 50 degree template angle, a 16:9
  // picture and 30 frames a second, values the tests below repeat.
  export_scene scene(bool with_target) const {
    return {cameras,
            lenses,
            path,
            control,
            with_target ? std::span<const point>(target) : std::span<const point>{},
            50.0,
            {16, 9},
            30};
  }
};

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Goes from the highest byte down, so bytes 1c 01 00 00 give 0x11c = 284. The cast to unsigned
  // char keeps a byte of 0x80 or more from being sign-extended over the bits already gathered.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Expects only the alphabet and '=' padding. "TWFu" shows the count of held bits: 6, then 12
// (writes 'M', leaves 4), 10 (writes 'a', leaves 2), 8 (writes 'n', leaves 0).
std::string decode_base64(std::string_view text) {
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<unsigned>(alphabet.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      // Bits already written stay above the held ones, and the mask drops them.
      bytes += static_cast<char>(bits >> held & 0xff);
    }
  }
  return bytes;
}

// The .gltf's buffer, decoded from its data URI.
std::string gltf_buffer(const std::string& text) {
  const std::string head = "data:application/octet-stream;base64,";
  const std::size_t from = text.find(head);
  // An ASSERT can't stand here, as GoogleTest allows it only in functions that return void.
  EXPECT_NE(from, std::string::npos);
  const std::size_t start = from + head.size();
  // Base64 holds no quote, so the next one ends the URI.
  return decode_base64(std::string_view(text).substr(start, text.find('"', start) - start));
}

TEST(Glb, HoldsTheGltfJsonAndBuffer) {
  for (bool with_target : {false, true}) {
    SCOPED_TRACE(with_target ? "target" : "no target");
    const flight f(7);
    const std::string text = export_file(export_format::gltf, f.scene(with_target));
    const std::string glb = export_file(export_format::glb, f.scene(with_target));
    // 28 bytes are the 12-byte header and two 8-byte chunk headers; the fixed offsets below rely
    // on them.
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(glb.substr(0, 4), "glTF");
    EXPECT_EQ(u32_at(glb, 4), 2u);
    EXPECT_EQ(u32_at(glb, 8), glb.size());
    const std::uint32_t json_length = u32_at(glb, 12);
    EXPECT_EQ(json_length % 4, 0u);
    EXPECT_EQ(glb.substr(16, 4), "JSON");
    std::string json = glb.substr(20, json_length);
    // The second chunk starts here: its length at bin, its type at bin + 4, its data from bin + 8.
    const std::size_t bin = 20 + json_length;
    // The explicit length keeps the type's closing null byte, which a plain literal would lose.
    ASSERT_EQ(glb.substr(bin + 4, 4), std::string("BIN\0", 4));
    const std::string buffer = glb.substr(bin + 8, u32_at(glb, bin));
    EXPECT_EQ(bin + 8 + buffer.size(), glb.size());
    EXPECT_EQ(buffer, gltf_buffer(text));
    // The JSON is the .gltf's but for the buffer's data URI.
    json.erase(json.find_last_not_of(' ') + 1);
    std::string without_uri = text;
    const std::size_t uri = without_uri.find(",\"uri\":");
    // The key with its comma and colon is 7 characters, so uri + 7 is the value's opening quote
    // and the search from uri + 8 finds the closing one, which + 1 erases too.
    without_uri.erase(uri, without_uri.find('"', uri + 8) + 1 - uri);
    EXPECT_EQ(json, without_uri);
  }
}

// The buffer's floats, each widened to a double.
std::vector<double> floats_of(const std::string& bytes) {
  std::vector<double> values(bytes.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint32_t bits = u32_at(bytes, 4 * i);
    float value = 0.0f;
    // Copies the bit pattern; a conversion from the integer would give its numeric value instead.
    std::memcpy(&value, &bits, 4);
    values[i] = static_cast<double>(value);
  }
  return values;
}

// What the float coordinates of a scene of size 30 keep: float's 2^-24,
// relative.
constexpr double float_close = 30 * 1.2e-7;

TEST(Gltf, BufferHoldsEveryFrame) {
  const int frames = 40;
  const flight f(frames);
  const std::vector<double> v =
      floats_of(gltf_buffer(export_file(export_format::gltf, f.scene(true))));
  const std::size_t n = frames, m = f.path.size();
  // With 40 frames, 41 path points and 4 control points this is 40 + 120 + 160 + 123 + 12 + 120 +
  // 120 = 695. It must hold before the pointers below are formed, and it leaves no room for a
  // field of view block, as no lens is set.
  ASSERT_EQ(v.size(),
            n + 3 * n + 4 * n + 3 * m + 3 * f.control.size() + 3 * n + 3 * f.target.size());
  const double* times = v.data();
  const double* translations = times + n;
  const double* rotations = translations + 3 * n;
  const double* path = rotations + 4 * n;
  // Steps over the control points to the target's per-frame translations, not the target path that
  // follows them.
  const double* target = path + 3 * m + 3 * f.control.size();
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // Exact equality works because this repeats the exporter's division in double and its
    // narrowing to float.
    EXPECT_EQ(times[i], static_cast<double>(static_cast<float>(static_cast<double>(i) / 30)));
    const point& at = f.cameras[i].location;
    EXPECT_NEAR(translations[3 * i], at.x, float_close);
    EXPECT_NEAR(translations[3 * i + 2], -at.z, float_close);
    const quaternion q{rotations[4 * i], rotations[4 * i + 1], rotations[4 * i + 2],
                       rotations[4 * i + 3]};
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-6);
    if (i > 0) {
      const double* b = rotations + 4 * (i - 1);
      // q and -q are the same rotation, but a positive dot product between neighbours keeps linear
      // interpolation on the short way round.
      EXPECT_GT(b[0] * q.x + b[1] * q.y + b[2] * q.z + b[3] * q.w, 0.0);
    }
    // The rotated -z and y are the mirrored view and up of POV-Ray's picture.
    const camera_rotation r = rotation_of(q);
    const picture_axes axes = pov_ray_axes(f.cameras[i]);
    for (auto [got, want] :
         {std::pair{-r.z, mirror_z(axes.view)}, std::pair{r.y, mirror_z(axes.up)}}) {
      EXPECT_NEAR(distance(got, want), 0.0, 1e-6);
    }
    EXPECT_NEAR(target[3 * i + 2], -f.target[i].z, float_close);
  }
  // Both ends come from the same point and are narrowed alike, so they match exactly.
  EXPECT_EQ(path[3 * (m - 1)], path[0]) << "the closed path's line returns to its start";
}

std::string number_text(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the string has to be cut at end. The 32 characters
  // hold the shortest form of any double.
  return {text, end};
}

TEST(Gltf, NamedNodesAndTheCamera) {
  const flight f(5);
  for (bool with_target : {false, true}) {
    SCOPED_TRACE(with_target ? "target" : "no target");
    const std::string text = export_file(export_format::gltf, f.scene(with_target));
    for (const char* name : {"camera", "path", "control points"}) {
      EXPECT_NE(text.find("{\"name\":\"" + std::string(name) + "\""), std::string::npos) << name;
    }
    // The closing quote in the search keeps "target path" from counting as "target".
    EXPECT_EQ(text.find("\"name\":\"target\"") != std::string::npos, with_target);
    EXPECT_EQ(text.find("\"name\":\"target path\"") != std::string::npos, with_target);
    // Ties the two fields to this order; the comma after yfov stops a longer number from matching
    // by its first digits.
    EXPECT_NE(text.find("\"aspectRatio\":" + number_text(16.0 / 9.0) +
                        ",\"yfov\":" + number_text(vertical_fov(50.0, 16.0 / 9.0)) + ","),
              std::string::npos);
  }
}

TEST(Chan, OneLinePerFrame) {
  const flight f(12);
  std::istringstream lines(export_file(export_format::chan, f.scene(false)));
  std::string line;
  int frame = 0;
  const double vfov = vertical_fov(50.0, 16.0 / 9.0) * 180.0 / std::numbers::pi;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    int number = 0;
    point t, r;
    double fov = 0;
    ASSERT_TRUE(fields >> number >> t.x >> t.y >> t.z >> r.x >> r.y >> r.z >> fov);
    // Nothing may follow the eighth field.
    EXPECT_TRUE((fields >> std::ws).eof());
    const frame_camera& camera = f.cameras[static_cast<std::size_t>(frame)];
    // The count rises only here, after it has served as the 0-based camera index above; the file's
    // numbers start at 1.
    EXPECT_EQ(number, ++frame);
    EXPECT_NEAR(distance(t, mirror_z(camera.location)), 0.0, 1e-12);
    const point e = (180.0 / std::numbers::pi) * euler_xyz(mirrored_rotation(pov_ray_axes(camera)));
    EXPECT_NEAR(distance(r, e), 0.0, 1e-12);
    EXPECT_NEAR(fov, vfov, 1e-12);
  }
  // Catches missing lines, and an empty export, for which the loop never runs.
  EXPECT_EQ(frame, 12);
}

// The vertical field of view of a horizontal one, both in degrees, worked
// out here from the picture's half-width and half-height at unit distance.
double vertical_degrees(double horizontal, double aspect) {
  // Dividing by 360 both halves the angle and turns it into radians: 90 degrees gives tan(45°) =
  // 1.
  const double half_width = std::tan(horizontal * std::numbers::pi / 360.0);
  return 2.0 * std::atan2(half_width / aspect, 1.0) * 180.0 / std::numbers::pi;
}

// Frames that carry their own angle (a zoom from 20 to 110 degrees): the
// .chan's vfov follows each frame's; the glTF camera opens at frame 1's and
// the yfov is animated through KHR_animation_pointer, used but not required.
// Frames without angles keep the template's and name no extension.
TEST(Export, EachFramesAngle) {
  const int frames = 10;
  flight f(frames);
  f.lenses.resize(f.cameras.size());
  for (int i = 0; i < frames; ++i) f.lenses[static_cast<std::size_t>(i)].angle = 20.0 + 10.0 * i;
  const double aspect = 16.0 / 9.0;

  std::istringstream lines(export_file(export_format::chan, f.scene(true)));
  std::string line;
  int frame = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    double number = 0, fov = 0, skip = 0;
    ASSERT_TRUE(fields >> number >> skip >> skip >> skip >> skip >> skip >> skip >> fov);
    EXPECT_NEAR(fov, vertical_degrees(20.0 + 10.0 * frame, aspect), 1e-12);
    ++frame;
  }
  EXPECT_EQ(frame, frames);

  for (bool with_target : {false, true}) {
    SCOPED_TRACE(with_target ? "target" : "no target");
    const std::string text = export_file(export_format::gltf, f.scene(with_target));
    EXPECT_NE(text.find("\"extensionsUsed\":[\"KHR_animation_pointer\"]"), std::string::npos);
    EXPECT_EQ(text.find("extensionsRequired"), std::string::npos);
    EXPECT_NE(text.find("\"yfov\":" + number_text(vertical_fov(20.0, aspect)) + ","),
              std::string::npos);
    // Samplers 0 and 1 move and turn the camera and the target takes 2 when there is one, so the
    // yfov's is 3 or 2.
    const std::string channel = "{\"sampler\":" + std::to_string(with_target ? 3 : 2) +
                                ",\"target\":{\"path\":\"pointer\",\"extensions\":{"
                                "\"KHR_animation_pointer\":{\"pointer\":"
                                "\"/cameras/0/perspective/yfov\"}}}}";
    EXPECT_NE(text.find(channel), std::string::npos);
    // The fields of view, in radians, are the buffer's last block.
    const std::vector<double> v = floats_of(gltf_buffer(text));
    // Keeps the unsigned subtraction below from wrapping round.
    ASSERT_GE(v.size(), static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      const double want = vertical_degrees(20.0 + 10.0 * i, aspect) * std::numbers::pi / 180.0;
      EXPECT_NEAR(v[v.size() - frames + static_cast<std::size_t>(i)], want, 1e-6) << i;
    }
  }

  const flight plain(frames);
  for (export_format format : {export_format::gltf, export_format::glb}) {
    // The search also works on the .glb, whose JSON chunk is plain text and whose null bytes don't
    // end a std::string.
    EXPECT_EQ(export_file(format, plain.scene(true)).find("KHR_animation_pointer"),
              std::string::npos);
  }
}

}  // namespace
