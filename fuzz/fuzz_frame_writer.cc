// Fuzzes the template camera scan and the frame script writer: a fuzzed
// template written as frame scripts into a scratch directory.
//
// Input: byte 0 gives the frame count, byte 1 the flags below; with
// `static_look_at_flag` a line holding the -l text follows, with
// `raw_positions_flag` the positions' doubles (24 bytes each); the rest is the
// template. Each computed look_at point is compared with a plain model of the
// rule that keeps it away from the camera.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "common/point.h"
#include "fuzz/fuzz_support.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"
#include "script/frame_writer.h"
#include "script/text.h"

namespace {

// 1 to 160 frames: enough for the writer's runs of 64 positions to matter.
constexpr int frame_choices = 160;

constexpr std::uint8_t closed_flag = 1;
constexpr std::uint8_t static_look_at_flag = 2;
constexpr std::uint8_t holding_still_flag = 4;  // positions repeat in runs
constexpr std::uint8_t raw_positions_flag = 8;
constexpr int run_length_shift = 4;             // bits 4-6: runs of 2^k positions
constexpr std::uint8_t tiny_steps_flag = 128;   // steps below the camera separation

// POV-Ray refuses a look_at point closer than this to the camera.
constexpr double min_camera_separation = 1e-5;

// Generated steps with tiny_steps_flag: a tenth of the separation.
constexpr double tiny_step = 1e-6;

const std::string script_file = "SCENE.POV";
const std::string point_file = "P.3D";

struct frame_input {
  bool closed = false;
  std::string static_look_at;
  std::vector<point> position;
  std::vector<point> control_points{{0, 0, 0}, {1, 1, 1}};
  std::string template_text;
};

point generated_position(int i, std::uint8_t flags) {
  int k = (flags & holding_still_flag) ? i >> (flags >> run_length_shift & 7) : i;
  double scale = (flags & tiny_steps_flag) ? tiny_step : 1.0;
  return {(k * 0.75 - 3.0) * scale, (k % 7) * 0.5 * scale, -k / 3.0 * scale};
}

frame_input decode(std::string_view bytes) {
  frame_input in;
  int frames = static_cast<std::uint8_t>(bytes[0]) % frame_choices + 1;
  auto flags = static_cast<std::uint8_t>(bytes[1]);
  bytes.remove_prefix(2);
  in.closed = (flags & closed_flag) != 0;
  if (flags & static_look_at_flag) {
    std::size_t end = bytes.find('\n');
    in.static_look_at = bytes.substr(0, std::min<std::size_t>(end, 39));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  int num_positions = frames + (in.closed ? 1 : 0);
  for (int i = 0; i < num_positions; ++i) {
    in.position.push_back(
        fuzzed_position(generated_position(i, flags), flags & raw_positions_flag, bytes));
  }
  if (in.closed) in.position.back() = in.position.front();
  in.template_text = bytes;
  return in;
}

bool equal_ignoring_case(std::string_view text, std::size_t at, std::string_view keyword) {
  if (at > text.size() || text.size() - at < keyword.size()) return false;
  return search(text.substr(at, keyword.size()), keyword) == 0;
}

// The line (from 1) and column (from 1) of an offset.
std::pair<int, int> line_and_column(std::string_view text, std::size_t offset) {
  std::string_view before = text.substr(0, offset);
  int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  return {line, static_cast<int>(offset - line_start) + 1};
}

// A keyword and the first '>' at or after it, where the scan says they are.
void check_vector_span(std::string_view text, std::size_t keyword_at, std::size_t close_at,
                       std::string_view keyword) {
  check(equal_ignoring_case(text, keyword_at, keyword), "the keyword stands at its offset");
  check(close_at < text.size() && text[close_at] == '>', "a '>' closes the vector");
  check(close_at >= keyword_at + keyword.size() &&
            text.substr(keyword_at, close_at - keyword_at).find('>') == std::string_view::npos,
        "the vector closes at the first '>' after its keyword");
}

void check_section(std::string_view text, const camera_section& s) {
  check_vector_span(text, s.location_offset, s.location_end_offset, "location");
  check(s.look_at_offset > s.location_end_offset, "look_at follows the location's '>'");
  check_vector_span(text, s.look_at_offset, s.look_at_end_offset, "look_at");
  using lc = std::pair<int, int>;
  check(line_and_column(text, s.location_offset) == lc{s.begin_location, s.begin_location_pos} &&
            line_and_column(text, s.location_end_offset) == lc{s.end_location, s.end_location_pos} &&
            line_and_column(text, s.look_at_offset) == lc{s.begin_look_at, s.begin_look_at_pos} &&
            line_and_column(text, s.look_at_end_offset) == lc{s.end_look_at, s.end_look_at_pos},
        "lines and columns match the offsets");
}

std::string vector_text(std::string_view keyword, const point& p) {
  return std::string(keyword) + " <" + coordinate_text(p.x) + ", " + coordinate_text(p.y) + ", " +
         coordinate_text(p.z) + ">";
}

bool consume(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(expected.size());
  return true;
}

// The frame is the template with exactly the two vectors replaced.
void check_frame(std::string_view frame, std::string_view text, const camera_section& s,
                 const point& camera, const std::string& look_at_text) {
  std::string_view after = text.substr(s.look_at_end_offset + 1);
  std::string_view rest = frame;
  check(consume(rest, text.substr(0, s.location_offset)), "the text before location is kept");
  check(consume(rest, vector_text("location", camera)), "location is the frame's position");
  check(consume(rest, text.substr(s.location_end_offset + 1,
                                  s.look_at_offset - s.location_end_offset - 1)),
        "the text between the vectors is kept");
  check(consume(rest, look_at_text), "look_at is the -l text or the point the camera looks at");
  check(consume(rest, after), "the text after look_at is kept");
  std::string_view tail = after.find('\n') != std::string_view::npos ? "\n" : "";
  check(rest == tail, "the frame ends as the template, with the final line break's empty line");
}

// The distance as the writer measures it: the square root of the sum of squares.
double distance(const point& a, const point& b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  double dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool too_close(const point& a, const point& b) { return distance(a, b) < min_camera_separation; }

// The point frame i (from 1) looks at without -l, by the rule written out
// plainly: the next position (for the last frame the last step continued, for
// a single frame the direction of the last two control points); when that is
// too close to the camera P(i - 1), the first later position far enough away,
// else the camera plus its step from the latest earlier position far enough
// away, else the point first computed.
point model_look_at(std::span<const point> p, std::span<const point> control, std::size_t i) {
  const std::size_t f = p.size();
  const point& camera = p[i - 1];
  point ahead;
  if (i < f) {
    ahead = p[i];
  } else if (f >= 2) {
    ahead = {2.0 * p[f - 1].x - p[f - 2].x, 2.0 * p[f - 1].y - p[f - 2].y,
             2.0 * p[f - 1].z - p[f - 2].z};
  } else {
    const point& last = control[control.size() - 1];
    const point& before = control[control.size() - 2];
    ahead = {p[0].x + (last.x - before.x), p[0].y + (last.y - before.y),
             p[0].z + (last.z - before.z)};
  }
  if (!too_close(ahead, camera)) return ahead;
  for (std::size_t j = i; j < f; ++j) {
    if (!too_close(p[j], camera)) return p[j];
  }
  for (std::size_t j = i - 1; j-- > 0;) {
    if (!too_close(p[j], camera)) {
      return {camera.x + (camera.x - p[j].x), camera.y + (camera.y - p[j].y),
              camera.z + (camera.z - p[j].z)};
    }
  }
  return ahead;
}

void check_run(const frame_input& in) {
  std::string text = drop_carriage_returns(in.template_text);
  frame_job job;
  job.template_text = in.template_text;
  job.script_file = script_file;
  job.static_look_at = in.static_look_at;
  job.point_file = point_file;
  job.position = in.position;
  job.control_points = in.control_points;
  job.closed = in.closed;
  std::ostringstream printed;
  console out{printed};
  status result = do_script(job, out);

  camera_section section;
  status scanned = scan_camera(text, section);
  if (scanned) {
    check(result && result->message == scanned->message, "a failed scan ends the job");
    check(printed.str().empty() && scratch_entries().empty(), "a failed scan writes nothing");
    return;
  }
  check_section(text, section);

  int num_positions = static_cast<int>(in.position.size());
  int frames = frame_count(num_positions, in.closed);
  std::span<const point> used =
      std::span<const point>(in.position).first(static_cast<std::size_t>(frames));
  std::vector<std::string> look_at_texts;
  bool writable = true;
  for (std::size_t i = 1; i <= used.size(); ++i) {
    point look_at = in.static_look_at.empty() ? model_look_at(used, in.control_points, i) : point{};
    writable = writable && is_finite(used[i - 1]) && is_finite(look_at);
    look_at_texts.push_back(in.static_look_at.empty() ? vector_text("look_at", look_at)
                                                      : "look_at <" + in.static_look_at + ">");
  }
  if (result) {
    check(result->message == number_out_of_range(point_file).message, "only overflow fails");
    check(!writable, "overflow needs a non-finite position or look_at point");
    check(printed.str().empty() && scratch_entries().empty(), "overflow writes nothing");
    return;
  }
  check(writable, "a non-finite number is never written");

  frame_base base = frame_base_name(script_file, "", num_positions);
  std::vector<std::string> names;
  std::string progress = "Generating frame #";
  for (int i = 1; i <= frames; ++i) {
    names.push_back(frame_name(base, i) + ".POV");
    std::string digits = std::to_string(i);
    progress += digits + std::string(digits.size(), '\b');
  }
  check(printed.str() == progress + "\n", "the progress line counts every frame");
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  check(scratch_entries() == sorted, "exactly the frame scripts are written, no temporary file");
  for (int i = 0; i < frames; ++i) {
    auto k = static_cast<std::size_t>(i);
    check_frame(file_bytes(names[k]), text, section, used[k], look_at_texts[k]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  check_run(decode(as_text(data, size)));
  clear_scratch_directory();
  return 0;
}
