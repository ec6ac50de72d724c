// Fuzzes the template camera scan, the cameras and the frame script writer: a
// fuzzed template written as frame scripts into a scratch directory by the
// driver's own sequence (write_outputs).
//
// Input: byte 0 gives the frame count, byte 1 the flags below; with
// `fixed_look_at_flag` a line holding the -l text follows, with
// `raw_positions_flag` the positions' doubles (24 bytes each); the rest is the
// template. The camera scan is compared with a plain model of it that first
// tells every byte of the template apart as code, comment or string, and each
// computed look_at point with a plain model of the rule that keeps it away
// from the camera.

#include "fuzz/fuzz_support.h"

#include "common/console.h"
#include "common/failure.h"
#include "common/limits.h"
#include "common/point.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 1 to 160 frames: enough for the writer's runs of 64 positions to matter.
constexpr int frame_choices = 160;

constexpr std::uint8_t closed_flag = 1;
constexpr std::uint8_t fixed_look_at_flag = 2;
constexpr std::uint8_t holding_still_flag = 4;  // positions repeat in runs
constexpr std::uint8_t raw_positions_flag = 8;
constexpr int run_length_shift = 4;            // bits 4-6: runs of 2^k positions
constexpr std::uint8_t tiny_steps_flag = 128;  // steps below the camera separation

// Generated steps with tiny_steps_flag: a tenth of the separation.
constexpr double tiny_step = 1e-6;

const std::string template_file = "SCENE.POV";
const std::string point_file = "P.3D";

struct frame_input {
  bool closed = false;
  frame_plan plan;
  std::string fixed_look_at_text;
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
  in.plan = plan_frames(frames, in.closed, template_file, "");
  if (flags & fixed_look_at_flag) in.fixed_look_at_text = take_line(bytes, max_look_at_length);
  for (int i = 0; i < in.plan.num_positions; ++i) {
    in.position.push_back(
        fuzzed_position(generated_position(i, flags), flags & raw_positions_flag, bytes));
  }
  if (in.closed) in.position.back() = in.position.front();
  in.template_text = bytes;
  return in;
}

// What a byte of the template is to POV-Ray.
enum class byte_kind { code, comment, string };

// The kind of every byte, by a state machine that reads the text from its
// start one byte at a time: "//" opens a comment up to the line break, "/*" one
// up to the matching "*/" (they nest), '"' a string up to the next '"' that no
// backslash escapes.
std::vector<byte_kind> byte_kinds(std::string_view text) {
  enum class state { code, line_comment, block_comment, string, escaped };
  std::vector<byte_kind> kinds(text.size(), byte_kind::code);
  state now = state::code;
  int depth = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    bool pair_opens = text.substr(k, 2) == "/*";
    bool pair_closes = text.substr(k, 2) == "*/";
    switch (now) {
      case state::code:
        if (text.substr(k, 2) == "//") {
          now = state::line_comment;
        } else if (pair_opens) {
          now = state::block_comment;
          depth = 1;
          kinds[k++] = byte_kind::comment;
        } else if (text[k] == '"') {
          now = state::string;
          kinds[k] = byte_kind::string;
          continue;
        }
        if (now != state::code) kinds[k] = byte_kind::comment;
        break;
      case state::line_comment:
        if (text[k] == '\n') {
          now = state::code;
        } else {
          kinds[k] = byte_kind::comment;
        }
        break;
      case state::block_comment:
        kinds[k] = byte_kind::comment;
        if (pair_opens || pair_closes) {
          depth += pair_opens ? 1 : -1;
          kinds[++k] = byte_kind::comment;
          if (depth == 0) now = state::code;
        }
        break;
      case state::string:
        kinds[k] = byte_kind::string;
        if (text[k] == '\\') now = state::escaped;
        if (text[k] == '"') now = state::code;
        break;
      case state::escaped:
        kinds[k] = byte_kind::string;
        now = state::string;
        break;
    }
  }
  return kinds;
}

bool word_byte(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool white_byte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `keyword` in any case at `at`, all of it code, with no word byte next to it.
bool whole_word_at(std::string_view text, const std::vector<byte_kind>& kinds, std::size_t at,
                   std::string_view keyword) {
  if (text.size() - at < keyword.size()) return false;
  for (std::size_t k = 0; k < keyword.size(); ++k) {
    if (kinds[at + k] != byte_kind::code ||
        std::tolower(static_cast<unsigned char>(text[at + k])) != keyword[k]) {
      return false;
    }
  }
  std::size_t after = at + keyword.size();
  return (at == 0 || !word_byte(text[at - 1])) && (after == text.size() || !word_byte(text[after]));
}

// One section as the model finds it, or the message of what it misses.
struct model_section {
  std::size_t keyword = 0;
  std::size_t closing = 0;
  std::string missing;
};

// The section of `keyword` searched from `from`: the first whole word, then
// past white space and comments a '<', then the first code '>' outside
// parentheses.
model_section model_find_section(std::string_view text, const std::vector<byte_kind>& kinds,
                                 std::size_t from, std::string_view keyword) {
  model_section found;
  std::string name(keyword);
  found.keyword = from;
  while (found.keyword < text.size() && !whole_word_at(text, kinds, found.keyword, keyword)) {
    ++found.keyword;
  }
  if (found.keyword >= text.size()) {
    found.missing = "\nERROR: No " + name + " section.\n\n";
    return found;
  }
  std::size_t k = found.keyword + keyword.size();
  while (k < text.size() &&
         (kinds[k] == byte_kind::comment || (kinds[k] == byte_kind::code && white_byte(text[k])))) {
    ++k;
  }
  if (k == text.size() || kinds[k] != byte_kind::code || text[k] != '<') {
    found.missing = "\nERROR: No vector after " + name + ".\n\n";
    return found;
  }
  int open = 0;
  for (++k; k < text.size(); ++k) {
    if (kinds[k] != byte_kind::code) continue;
    if (text[k] == '>' && open == 0) {
      found.closing = k;
      return found;
    }
    if (text[k] == '(') ++open;
    if (text[k] == ')') open = std::max(open - 1, 0);
  }
  found.missing = "\nERROR: No closing '>' in " + name + " section.\n\n";
  return found;
}

// The camera scan by the model: the failure message, or empty with both
// sections filled.
struct model_scan {
  std::string missing;
  model_section location;
  model_section look_at;
};

model_scan scan_by_model(std::string_view text) {
  std::vector<byte_kind> kinds = byte_kinds(text);
  model_scan scan;
  std::size_t camera = 0;
  while (camera < text.size() && !whole_word_at(text, kinds, camera, "camera")) ++camera;
  if (camera >= text.size()) {
    scan.missing = "\nERROR: No camera section.\n\n";
    return scan;
  }
  scan.location = model_find_section(text, kinds, camera + 6, "location");
  if (!scan.location.missing.empty()) {
    scan.missing = scan.location.missing;
    return scan;
  }
  scan.look_at = model_find_section(text, kinds, scan.location.closing + 1, "look_at");
  scan.missing = scan.look_at.missing;
  return scan;
}

// The scan found what the model finds.
void check_section(const model_scan& model, const camera_section& s) {
  check(s.location.begin_offset == model.location.keyword &&
            s.location.end_offset == model.location.closing &&
            s.look_at.begin_offset == model.look_at.keyword &&
            s.look_at.end_offset == model.look_at.closing,
        "the scan finds the sections where the model does");
}

std::string vector_text(std::string_view keyword, const point& p) {
  return std::string(keyword) + " <" + scene_point(p) + ">";
}

bool consume(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(expected.size());
  return true;
}

// The frame is the template with exactly the two vectors replaced.
void check_frame(std::string_view frame, std::string_view text, const camera_section& s,
                 const point& camera, const std::string& look_at_text) {
  std::string_view after = text.substr(s.look_at.end_offset + 1);
  std::string_view rest = frame;
  check(consume(rest, text.substr(0, s.location.begin_offset)), "the text before location is kept");
  check(consume(rest, vector_text("location", camera)), "location is the frame's position");
  check(consume(rest, text.substr(s.location.end_offset + 1,
                                  s.look_at.begin_offset - s.location.end_offset - 1)),
        "the text between the vectors is kept");
  check(consume(rest, look_at_text), "look_at is the -l text or the point the camera looks at");
  check(consume(rest, after), "the text after look_at is kept");
  std::string_view tail = after.find('\n') != std::string_view::npos ? "\n" : "";
  check(rest == tail, "the frame ends as the template, with the final line break's empty line");
}

// The point frame i (from 1) looks at without -l, by the rule written out
// plainly: the next position (for the last frame the last step continued, for
// a single frame the direction of the last two control points); when that is
// too close to the camera P(i - 1), the first later position far enough away,
// else the camera plus its step from the latest earlier position far enough
// away, else nothing.
std::optional<point> model_look_at(std::span<const point> p, std::span<const point> control,
                                   std::size_t i) {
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
      return point{camera.x + (camera.x - p[j].x), camera.y + (camera.y - p[j].y),
                   camera.z + (camera.z - p[j].z)};
    }
  }
  return std::nullopt;
}

void check_run(const frame_input& in) {
  std::string text = line_feeds_only(in.template_text);
  run_settings settings;
  settings.num_frames = in.plan.frames;
  settings.template_file = template_file;
  settings.point_file = point_file;
  settings.fixed_look_at_text = in.fixed_look_at_text;
  run_path path;
  path.camera.position = in.position;
  path.camera.closed = in.closed;
  path.camera.control_points = in.control_points;
  std::ostringstream printed;
  console out{printed};
  status result = write_outputs(settings, in.plan, plan_outputs(settings, in.plan), path,
                                {in.template_text, {}}, out);

  const template_scan scan = scan_template(text);
  const status& scanned = scan.camera;
  const camera_section& section = scan.section;
  model_scan model = scan_by_model(text);
  check((scanned ? message_text(*scanned) : "") == model.missing,
        "the scan fails as the model does");
  if (scanned) {
    check(result && message_text(*result) == message_text(*scanned), "a failed scan ends the job");
    check(printed.str().empty() && scratch_entries().empty(), "a failed scan writes nothing");
    return;
  }
  check_section(model, section);

  const int frames = in.plan.frames;
  std::span<const point> used =
      std::span<const point>(in.position).first(static_cast<std::size_t>(frames));
  // A location that is not finite refuses the path; else the first frame
  // whose look_at point is missing (a camera with nothing far enough to look
  // at) or not finite names the refusal.
  std::vector<std::string> look_at_texts;
  std::string refusal;
  if (!std::all_of(used.begin(), used.end(), [](const point& p) { return is_finite(p); })) {
    refusal = message_text(number_out_of_range(point_file));
  }
  for (std::size_t i = 1; i <= used.size() && refusal.empty(); ++i) {
    std::optional<point> look_at =
        in.fixed_look_at_text.empty() ? model_look_at(used, in.control_points, i) : point{};
    if (!look_at) {
      refusal = "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n";
    } else if (!is_finite(*look_at)) {
      refusal = message_text(number_out_of_range(point_file));
    } else {
      look_at_texts.push_back(in.fixed_look_at_text.empty()
                                  ? vector_text("look_at", *look_at)
                                  : "look_at <" + in.fixed_look_at_text + ">");
    }
  }
  if (result) {
    check(message_text(*result) == refusal, "only the model's refusal fails");
    check(printed.str().empty() && scratch_entries().empty(), "a refused path writes nothing");
    return;
  }
  check(refusal.empty(), "a path the model refuses is never written");

  std::vector<std::string> names;
  std::string progress = "Generating frame #";
  for (int i = 1; i <= frames; ++i) {
    names.push_back(frame_name(in.plan.base, i) + ".POV");
    // Each number is stepped back over before the next; the last stands.
    if (i > 1) progress += std::string(std::to_string(i - 1).size(), '\b');
    progress += std::to_string(i);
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
