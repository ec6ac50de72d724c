#include "script/frame_writer.h"

#include "common/file_io.h"
#include "common/limits.h"
#include "common/text.h"
#include "script/camera_scan.h"

namespace {

void append_vector(std::string& out, std::string_view keyword, const point& p) {
  out += keyword;
  out += " <";
  append_point_text(out, p);
  out += '>';
}

}  // namespace

frame_progress::frame_progress(console& out) : out_(out) {
  out_.out << fixed_message(message_kind::generating_frames);
}

bool frame_progress::show(int frame) {
  rewrite_progress(out_, shown_, positive_digits(frame));
  return flush_progress(out_);
}

void frame_progress::finish() {
  out_.out << "\n";
  shown_ = {};
}

template_cut cut_template(std::string_view template_text, std::string& storage) {
  std::string_view text = template_text;
  if (text.find('\r') != std::string_view::npos) {
    storage = with_line_feeds(text);
    text = storage;
  }
  const template_scan scan = scan_template(text);
  if (scan.camera) return {*scan.camera, scan.camera_angle};
  return {split_template(text, scan.section), scan.camera_angle};
}

std::array<std::string_view, 7> script_parts(const template_pieces& pieces,
                                             std::string_view location, std::string_view sky,
                                             std::string_view look_at) {
  return {pieces.before_location,
          location,
          pieces.between,
          sky,
          look_at,
          pieces.after_look_at,
          pieces.final_line_break ? "\n" : ""};
}

status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras, console& out) {
  const bool fixed_look_at = !job.fixed_look_at_text.empty();
  std::string location_text;
  std::string sky_text;
  std::string look_at_text = fixed_look_at ? "look_at <" + job.fixed_look_at_text + ">" : "";
  frame_progress progress(out);
  int frames = static_cast<int>(cameras.size());
  for (int i = 1; i <= frames; ++i) {
    if (!progress.show(i)) return standard_output_failed();
    const frame_camera& camera = cameras[static_cast<std::size_t>(i - 1)];
    location_text.clear();
    append_vector(location_text, "location", camera.location);
    if (camera.sky) {
      sky_text.clear();
      append_vector(sky_text, "sky", *camera.sky);
      sky_text += ' ';
    }
    if (!fixed_look_at) {
      look_at_text.clear();
      append_vector(look_at_text, "look_at", camera.look_at);
    }
    const std::string& name = job.names[static_cast<std::size_t>(i - 1)];
    if (!write_file_atomically(name, script_parts(pieces, location_text, sky_text, look_at_text))) {
      return cannot_write_file(name);
    }
  }
  progress.finish();
  return std::nullopt;
}
