#include "script/frame_writer.h"

#include "common/file_io.h"
#include "common/limits.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"
#include "script/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

struct box {
  point low;
  point high;
};

box bounds_of(std::span<const point> points) {
  box b{points.front(), points.front()};
  for (const point& p : points) {
    b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
    b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
  }
  return b;
}

// True when every point of the box is too close to `x`. Rounding is monotone,
// so no point's computed distance exceeds that of the farthest corner.
bool box_too_close(const box& b, const point& x) {
  point corner{std::abs(b.low.x - x.x) > std::abs(b.high.x - x.x) ? b.low.x : b.high.x,
               std::abs(b.low.y - x.y) > std::abs(b.high.y - x.y) ? b.low.y : b.high.y,
               std::abs(b.low.z - x.z) > std::abs(b.high.z - x.z) ? b.low.z : b.high.z};
  return too_close(corner, x);
}

// The positions a camera may look at, P(0) to P(F - 1), with the bounds of
// runs of them, so that the search for a position far enough from a camera
// skips whole runs where the path holds still.
struct path_index {
  static constexpr std::size_t run_length = 64;

  std::span<const point> used;
  std::vector<box> runs;  // run k holds used[k * run_length] onwards
  box whole{};
};

path_index index_path(std::span<const point> used) {
  path_index index{used, {}, {}};
  if (used.empty()) return index;
  for (std::size_t start = 0; start < used.size(); start += path_index::run_length) {
    index.runs.push_back(
        bounds_of(used.subspan(start, std::min(path_index::run_length, used.size() - start))));
  }
  index.whole = bounds_of(used);
  return index;
}

// The first index j >= from whose position is not too close to `x`.
std::optional<std::size_t> first_far_position(const path_index& path, const point& x,
                                              std::size_t from) {
  constexpr std::size_t run = path_index::run_length;
  std::size_t j = from;
  while (j < path.used.size()) {
    if (j % run == 0 && box_too_close(path.runs[j / run], x)) {
      j += run;
    } else if (!too_close(path.used[j], x)) {
      return j;
    } else {
      ++j;
    }
  }
  return std::nullopt;
}

// The last index j < before whose position is not too close to `x`.
std::optional<std::size_t> last_far_position(const path_index& path, const point& x,
                                             std::size_t before) {
  constexpr std::size_t run = path_index::run_length;
  std::size_t j = before;
  while (j > 0) {
    if (j % run == 0 && box_too_close(path.runs[j / run - 1], x)) {
      j -= run;
    } else if (!too_close(path.used[--j], x)) {
      return j;
    }
  }
  return std::nullopt;
}

point plus_difference(const point& base, const point& to, const point& from) {
  return {base.x + (to.x - from.x), base.y + (to.y - from.y), base.z + (to.z - from.z)};
}

// The next frame's position; for the last frame the closing position of a
// loop when it is far enough, else the last step repeated, or with one frame
// only the direction of the last two control points.
point ahead_of(const path_index& path, std::span<const point> control_points,
               const point* loop_closing, std::size_t i) {
  std::span<const point> p = path.used;
  if (i < p.size()) return p[i];
  if (loop_closing != nullptr && !too_close(*loop_closing, p[i - 1])) return *loop_closing;
  if (p.size() >= 2)
    return {2.0 * p[i - 1].x - p[i - 2].x, 2.0 * p[i - 1].y - p[i - 2].y,
            2.0 * p[i - 1].z - p[i - 2].z};
  std::size_t n = control_points.size();
  if (n < 2) return p[0];
  return plus_difference(p[0], control_points[n - 1], control_points[n - 2]);
}

// The point the camera of frame i (from 1) looks at without -l. A point that
// POV-Ray would refuse as too close to the camera gives way to the next
// position far enough away, else to the continuation of the last move that was
// far enough; nothing when no position is far enough from the camera.
std::optional<point> computed_look_at(const path_index& path, std::span<const point> control_points,
                                      const point* loop_closing, std::size_t i) {
  const point& camera = path.used[i - 1];
  point ahead = ahead_of(path, control_points, loop_closing, i);
  if (!too_close(ahead, camera)) return ahead;
  if (box_too_close(path.whole, camera)) return std::nullopt;
  if (std::optional<std::size_t> j = first_far_position(path, camera, i)) return path.used[*j];
  if (std::optional<std::size_t> j = last_far_position(path, camera, i - 1)) {
    return plus_difference(camera, camera, path.used[*j]);
  }
  return std::nullopt;
}

void append_vector(std::string& out, std::string_view keyword, const point& p) {
  out += keyword;
  out += " <";
  append_point_text(out, p);
  out += '>';
}

bool write_frame(const std::string& name, const template_pieces& pieces,
                 std::string_view location_text, std::string_view look_at_text) {
  const std::array<std::string_view, 6> parts{
      pieces.before_location, location_text,        pieces.between,
      look_at_text,           pieces.after_look_at, pieces.final_line_break ? "\n" : ""};
  return write_file_atomically(name, parts);
}

}  // namespace

frame_progress::frame_progress(console& out) : out_(out) { out_.out << "Generating frame #"; }

bool frame_progress::show(int frame) {
  out_.out << std::string(shown_, '\b');
  std::string digits = positive_digits(frame);
  out_.out << digits;
  shown_ = digits.size();
  return flush_progress(out_);
}

void frame_progress::finish() {
  out_.out << std::string(shown_, '\b') << "\n";
  shown_ = 0;
}

status cut_template(std::string_view template_text, std::string& storage, template_pieces& pieces) {
  std::string_view text = template_text;
  if (text.find('\r') != std::string_view::npos) {
    storage = with_line_feeds(text);
    text = storage;
  }
  camera_section section;
  if (status scanned = scan_camera(text, section)) return scanned;
  pieces = split_template(text, section);
  return std::nullopt;
}

std::size_t frames_of(const frame_job& job) {
  const int frames = frame_count(static_cast<int>(job.position.size()), job.closed);
  return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}

status compute_frame_cameras(const frame_job& job, std::vector<frame_camera>& cameras) {
  const std::size_t frames = frames_of(job);
  const std::span<const point> used = job.position.first(frames);
  // Every vector is checked before the first file is written, so a run that
  // could not finish leaves no frames behind. The locations come first: the
  // search for a point far enough away to look at needs finite positions.
  for (const point& location : used) {
    if (!is_finite(location)) return number_out_of_range(job.point_file);
  }
  cameras.clear();
  cameras.reserve(frames);
  if (!job.static_look_at.empty()) {
    // The fixed look_at text is written as typed; no point is computed.
    for (const point& location : used) cameras.push_back({location, location});
    return std::nullopt;
  }
  const path_index path = index_path(used);
  const point* loop_closing =
      job.loop && job.position.size() > frames ? &job.position[frames] : nullptr;
  for (std::size_t i = 1; i <= frames; ++i) {
    std::optional<point> look_at = computed_look_at(path, job.control_points, loop_closing, i);
    if (!look_at) return failure{message_kind::camera_path_has_no_length};
    if (!is_finite(*look_at)) return number_out_of_range(job.point_file);
    cameras.push_back({used[i - 1], *look_at});
  }
  return std::nullopt;
}

status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras, console& out) {
  int num_positions = static_cast<int>(job.position.size());
  frame_base base = frame_base_name(job.template_file, job.base_name_override, num_positions);
  bool computed_look_at = job.static_look_at.empty();
  std::string location_text;
  std::string look_at_text = computed_look_at ? "" : "look_at <" + job.static_look_at + ">";
  frame_progress progress(out);
  int frames = static_cast<int>(cameras.size());
  for (int i = 1; i <= frames; ++i) {
    if (!progress.show(i)) return standard_output_failed();
    const frame_camera& camera = cameras[static_cast<std::size_t>(i - 1)];
    location_text.clear();
    append_vector(location_text, "location", camera.location);
    if (computed_look_at) {
      look_at_text.clear();
      append_vector(look_at_text, "look_at", camera.look_at);
    }
    std::string name = frame_name(base, i) + ".POV";
    if (!write_frame(name, pieces, location_text, look_at_text)) return cannot_write_file(name);
  }
  progress.finish();
  return std::nullopt;
}

status make_frame_scripts(const frame_job& job, console& out) {
  std::string storage;
  template_pieces pieces;
  if (status bad = cut_template(job.template_text, storage, pieces)) return bad;
  std::vector<frame_camera> cameras;
  if (status bad = compute_frame_cameras(job, cameras)) return bad;
  return write_frame_scripts(job, pieces, cameras, out);
}
