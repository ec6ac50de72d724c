// Fuzzes the test scene writer and the batch file writer: a fuzzed template
// written as a test scene, and a fuzzed example batch file (written to a
// scratch file first) repeated into a batch file, in a scratch directory.
//
// Input: byte 0 gives the number of frames, byte 1 the flags below, bytes 2
// and 3 the template's length (little-endian); with `names_flag` two lines
// follow holding the template's name and the -o base, with
// `raw_positions_flag` the positions' doubles (24 bytes each); then the
// template, and the rest is the example batch file.

#include "fuzz/fuzz_support.h"

#include "batch/batch_file.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/limits.h"
#include "common/point.h"
#include "script/frame_name.h"
#include "testscene/test_scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int frame_choices = 64;  // 1 to 64 frames

constexpr std::uint8_t closed_flag = 1;
constexpr std::uint8_t holding_still_flag = 2;  // every position the same point
constexpr std::uint8_t raw_positions_flag = 4;
constexpr std::uint8_t names_flag = 8;

// The example batch file is cut to this many characters.
constexpr std::size_t max_example_chars = 999;

// Positions up to this size cannot make the mean distance overflow, even
// where a distance is computed as the square root of a sum of squares.
constexpr double overflow_risk = 1e150;

// Agreement asked of the harness's own mean distance with the writer's: the
// two sum the same distances, each correctly rounded or nearly so.
constexpr double radius_tolerance = 1e-12;

const std::string scene_name = "SCENE_3D.POV";
const std::string example_name = "EXAMPLE.BAT";
const std::string batch_name = "OUT.BAT";
const std::string point_file = "P.3D";

struct scene_input {
  std::string template_file = "SCENE.POV";
  std::string base_name_override;
  frame_plan plan;
  std::vector<point> position;
  std::string template_text;
  std::string example;
};

scene_input decode(std::string_view bytes) {
  scene_input in;
  int frames = static_cast<std::uint8_t>(bytes[0]) % frame_choices + 1;
  auto flags = static_cast<std::uint8_t>(bytes[1]);
  std::size_t template_size = static_cast<std::uint8_t>(bytes[2]) |
                              static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[3])) << 8;
  bytes.remove_prefix(4);
  const bool closed = (flags & closed_flag) != 0;
  if (flags & names_flag) {
    in.template_file = take_line(bytes, max_name_length);
    in.base_name_override = take_line(bytes, max_name_length);
  }
  in.plan = plan_frames(frames, closed, in.template_file, in.base_name_override);
  for (int i = 0; i < in.plan.num_positions; ++i) {
    int k = (flags & holding_still_flag) ? 0 : i;
    point generated{k * 0.5 - 2.0, (k % 5) * 1.25, k / 7.0};
    in.position.push_back(fuzzed_position(generated, flags & raw_positions_flag, bytes));
  }
  if (closed) in.position.back() = in.position.front();
  in.template_text = bytes.substr(0, template_size);
  bytes.remove_prefix(std::min(template_size, bytes.size()));
  in.example = bytes;
  return in;
}

bool is_moderate(const point& p) {
  return std::abs(p.x) <= overflow_risk && std::abs(p.y) <= overflow_risk &&
         std::abs(p.z) <= overflow_risk;
}

// The test scene's name is the source's directory part and at most six
// characters of its file part (five after a separator), up to a '.'.
void check_scene_name(const scene_input& in) {
  std::string_view source =
      in.base_name_override.empty() ? in.template_file : in.base_name_override;
  std::string name = test_scene_name(in.template_file, in.base_name_override);
  check(name.ends_with("_3D.POV"), "the test scene's name ends with _3D.POV");
  std::string_view base = std::string_view(name).substr(0, name.size() - 7);
  check(source.starts_with(base), "the test scene's name starts with its source");
  std::size_t separator = source.find_last_of("\\/");
  std::size_t file_start = separator == std::string_view::npos ? 0 : separator + 1;
  std::size_t limit = separator == std::string_view::npos ? 6 : 5;
  check(base.size() >= file_start, "the directory part is kept whole");
  std::string_view file_part = base.substr(file_start);
  check(file_part.find('.') == std::string_view::npos && file_part.size() <= limit,
        "the file part is cut before a '.' and to its length");
  check(!splits_utf8_sequence(source, base.size()),
        "the test scene's name splits no UTF-8 sequence");
  check(base.size() == source.size() || source[base.size()] == '.' || file_part.size() == limit ||
            splits_utf8_sequence(source, file_start + limit),
        "the file part is cut only where it must be");
}

// A frame name's base is the source's directory part whole and its file part
// up to the first '.', cut to 8 - width bytes, or less where that would split
// a UTF-8 sequence.
void check_frame_base(const scene_input& in) {
  std::string_view source =
      in.base_name_override.empty() ? in.template_file : in.base_name_override;
  const frame_base& base = in.plan.base;
  std::string_view name = base.prefix;
  std::size_t separator = source.find_last_of("\\/");
  std::size_t file_start = separator == std::string_view::npos ? 0 : separator + 1;
  std::size_t dot = source.find('.', file_start);
  std::size_t file_end = dot == std::string_view::npos ? source.size() : dot;
  std::size_t limit = file_start + 8 - static_cast<std::size_t>(base.width);
  check(source.starts_with(name) && name.size() >= file_start && name.size() <= file_end,
        "a frame base is its source's directory part and a piece of its file part");
  check(name.size() == std::min(file_end, limit) ||
            (name.size() < limit && splits_utf8_sequence(source, limit)),
        "a frame base's file part is cut only where it must be");
  check(!splits_utf8_sequence(source, name.size()), "a frame base splits no UTF-8 sequence");
}

// Coordinates whose differences the plain distance formula squares safely.
constexpr double plain_limit = 1e100;

bool is_plain_coordinate(double c) {
  return c == 0.0 || (std::abs(c) >= 1.0 / plain_limit && std::abs(c) <= plain_limit);
}

bool is_plain(const point& p) {
  return is_plain_coordinate(p.x) && is_plain_coordinate(p.y) && is_plain_coordinate(p.z);
}

// One mean distance to the neighbour, computed here by the plain formula.
double mean_distance(const std::vector<point>& p) {
  if (p.size() < 2) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const point& q = i + 1 < p.size() ? p[i + 1] : p[i - 1];
    double dx = q.x - p[i].x, dy = q.y - p[i].y, dz = q.z - p[i].z;
    sum += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return sum / static_cast<double>(p.size());
}

void check_radius(const std::vector<point>& position, double radius) {
  check(std::isfinite(radius) && radius > 0.0, "the sphere radius is positive and finite");
  bool one_point = std::all_of(position.begin(), position.end(),
                               [&](const point& p) { return p == position.front(); });
  if (one_point) {
    check(radius == 0.9, "positions at one point get radius 0.9");
    return;
  }
  if (!std::all_of(position.begin(), position.end(), is_plain)) {
    return;  // the plain formula's squares could overflow or underflow
  }
  double mean = mean_distance(position);
  double expected = 0.9 * (mean == 0.0 ? 1.0 : mean);
  check(std::abs(radius - expected) <= radius_tolerance * expected,
        "the radius is 0.9 times the mean distance to the neighbour");
}

std::string sphere_line(const point& p, double radius) {
  return "sphere { <" + scene_point(p) + ">, " + scene_number(radius) + "  pigment {color Red} }\n";
}

// Returns whether the test scene was written.
bool check_test_scene(const scene_input& in) {
  std::ostringstream printed;
  console out{printed};
  status result = write_test_scene(in.template_text, scene_name, in.position, point_file, out);
  bool finite = std::all_of(in.position.begin(), in.position.end(), is_finite);
  if (result) {
    check(message_text(*result) == message_text(number_out_of_range(point_file)),
          "only overflow fails");
    check(!finite || !std::all_of(in.position.begin(), in.position.end(), is_moderate),
          "overflow needs a huge or non-finite position");
    check(printed.str().empty() && scratch_entries().empty(), "a failed test scene writes nothing");
    return false;
  }
  check(finite, "a non-finite position is never written");
  check(printed.str() == "Creating test script file: " + scene_name + "\n",
        "the test scene is announced");
  std::optional<double> radius = sphere_radius(in.position);
  check(radius.has_value(), "a written scene has a radius");
  check_radius(in.position, *radius);
  std::string expected = line_feeds_only(in.template_text) + "\n";
  for (const point& p : in.position) expected += sphere_line(p, *radius);
  check(file_bytes(scene_name) == expected,
        "the test scene is the template copy and one sphere line per position");
  return true;
}

// The example text of the file's bytes, or nothing when it is too long.
std::optional<std::string> expected_example(std::string_view bytes) {
  std::string text = line_feeds_only(bytes);
  text = text.substr(0, text.find('\0'));
  if (text.size() > max_example_chars) return std::nullopt;
  return text;
}

void check_batch(const scene_input& in, bool scene_written) {
  write_bytes(example_name, in.example);
  check_frame_base(in);
  std::ostringstream printed;
  console out{printed};
  const std::optional<std::string> model = expected_example(in.example);
  result<std::string> read = read_example(example_name);
  check(static_cast<bool>(read) == model.has_value(), "only a text too long is refused");
  if (!read) {
    check(message_text(read.error()) ==
              "\nERROR: Example file too long: " + example_name + " (999 characters at most)\n",
          "a text too long is refused by name");
    return;
  }
  check(*read == *model, "the example text is the file's, line ends as line feeds");
  status result = write_batch_file({batch_name, example_name, in.plan}, *read, out);
  check(!result, "a batch file from a readable example is written");

  const std::string& example = *model;
  const frame_base& base = in.plan.base;
  std::string expected;
  for (int i = 1; i <= in.plan.frames; ++i) {
    std::string name = frame_name(base, i);
    check(name.size() == frame_name(base, 1).size(), "the frame names of a run have one length");
    for (std::size_t j = 0; j < example.size(); ++j) {
      if (example[j] != '~') {
        expected += example[j];
      } else {
        expected += name;
      }
    }
  }
  check(file_bytes(batch_name) == expected,
        "the batch file is the example per frame with '~' replaced by the frame's name");
  std::vector<std::string> entries{example_name, batch_name};
  if (scene_written) entries.push_back(scene_name);
  std::sort(entries.begin(), entries.end());
  check(scratch_entries() == entries, "exactly the outputs are written, no temporary file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  scene_input in = decode(as_text(data, size));
  check_scene_name(in);
  check_batch(in, check_test_scene(in));
  clear_scratch_directory();
  return 0;
}
