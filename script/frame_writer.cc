/*
 * Turns a template and a list of cameras into one script file per frame. cut_template scans the
 * text once and gives pieces that are views into it. For each frame write_frame_scripts formats
 * the camera's vectors, lines them up with the pieces through script_parts or, when the frame sets
 * a lens, lens_script_parts, and writes the parts to the frame's file. Since the parts are views
 * too, the template text and the formatted strings must outlive the write.
 */
#include "script/frame_writer.h"

#include "common/file_io.h"
#include "common/limits.h"
#include "common/text.h"
#include "script/camera_scan.h"

namespace {

// Appends without clearing, so callers that reuse a string empty it first. A point gives, for
// example, "location <1.5, 2, -9.25>".
void append_vector(std::string& out, std::string_view keyword, const point& p) {
  out += keyword;
  out += " <";
  append_point_text(out, p);
  out += '>';
}

// The texts of one frame's lens, kept from frame to frame.
struct frame_lens_text {
  std::string angle;
  std::string focal_point;
  std::string focal_section;
  std::string inserted;
};

// The lens parts of a frame with `lens`: its angle and focal point as the
// frame scripts write numbers.
lens_parts lens_parts_of(const frame_lens& lens, const camera_lens_places& places,
                         frame_lens_text& text) {
  // The strings are reused from frame to frame, and an empty one means "not set", so a value left
  // from the frame before would be written again. The returned parts point into `text` and hold
  // until the next call with it.
  text.angle.clear();
  text.focal_point.clear();
  if (lens.angle) append_coordinate_text(text.angle, *lens.angle);
  if (lens.focal_point) {
    text.focal_point = "<";
    append_point_text(text.focal_point, *lens.focal_point);
    text.focal_point += '>';
  }
  return place_lens(places, text.angle, text.focal_point, text.focal_section, text.inserted);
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
  // Without a carriage return nothing is copied, and the pieces point into the caller's text
  // instead of `storage`.
  if (text.find('\r') != std::string_view::npos) {
    storage = with_line_feeds(text);
    text = storage;
  }
  const template_scan scan = scan_template(text);
  // The angle is passed on with a failure as well, so it can be used even when the camera lacks a
  // vector.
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

namespace {

// One text written in place of a span of the template.
struct replacement {
  std::optional<section_span> span;  // first and last character replaced
  std::string_view text;             // empty: nothing replaced
};

// `piece` (a view into the text starting at `base`) with each replacement
// that lies inside it written in its place; replacements in text order.
void append_piece(std::vector<std::string_view>& parts, const char* base, std::string_view piece,
                  std::span<const replacement> replacements) {
  const auto begin = static_cast<std::size_t>(piece.data() - base);
  const std::size_t end = begin + piece.size();
  std::size_t at = begin;
  for (const replacement& r : replacements) {
    // The same list is offered to all three pieces, and a replacement is taken by the piece that
    // holds its whole span. `end` is one past the piece and end_offset is inclusive, hence the >=.
    // For the piece "camera { angle 30 " (offsets 0 to 17) and the span 15 to 16, the parts are
    // "camera { angle ", the new number and " ".
    if (r.text.empty() || !r.span || r.span->begin_offset < at || r.span->end_offset >= end) {
      continue;
    }
    parts.push_back(std::string_view(base + at, r.span->begin_offset - at));
    parts.push_back(r.text);
    at = r.span->end_offset + 1;
  }
  parts.push_back(std::string_view(base + at, end - at));
}

}  // namespace

lens_parts place_lens(const camera_lens_places& places, std::string_view angle,
                      std::string_view focal_point, std::string& focal_section,
                      std::string& inserted) {
  lens_parts lens;
  inserted.clear();
  focal_section.clear();
  if (!angle.empty()) {
    if (places.angle) {
      lens.angle = angle;
    } else {
      inserted += "angle ";
      inserted += angle;
      inserted += ' ';
    }
  }
  if (!focal_point.empty()) {
    // The keyword goes in with the vector because the template's focal_point span includes it,
    // unlike the angle's span, which is the number alone.
    focal_section = "focal_point ";
    focal_section += focal_point;
    if (places.focal_point) {
      lens.focal_point = focal_section;
    } else {
      inserted += focal_section;
      inserted += ' ';
    }
  }
  // Taken after the last append, since a growing string may move its buffer and leave an earlier
  // view dangling.
  lens.before_look_at = inserted;
  return lens;
}

void lens_script_parts(const template_pieces& pieces, std::string_view location,
                       std::string_view sky, std::string_view look_at, const lens_parts& lens,
                       std::vector<std::string_view>& parts) {
  parts.clear();
  std::array<replacement, 2> replacements{replacement{pieces.lens.angle, lens.angle},
                                          replacement{pieces.lens.focal_point, lens.focal_point}};
  // append_piece only moves forward. If the focal_point stood before the angle in the same piece
  // and came second in the list, it would begin before `at` and be passed over.
  if (replacements[0].span && replacements[1].span &&
      replacements[1].span->begin_offset < replacements[0].span->begin_offset) {
    std::swap(replacements[0], replacements[1]);
  }
  // The spans count from the template's first character, which is where before_location starts.
  // All pieces must come from that same text for the offsets to fit.
  const char* base = pieces.before_location.data();
  append_piece(parts, base, pieces.before_location, replacements);
  parts.push_back(location);
  append_piece(parts, base, pieces.between, replacements);
  parts.push_back(lens.before_look_at);
  parts.push_back(sky);
  parts.push_back(look_at);
  append_piece(parts, base, pieces.after_look_at, replacements);
  parts.push_back(pieces.final_line_break ? "\n" : "");
}

status write_frame_scripts(const frame_job& job, const template_pieces& pieces,
                           std::span<const frame_camera> cameras,
                           std::span<const frame_lens> lenses, console& out) {
  const bool fixed_look_at = !job.fixed_look_at_text.empty();
  std::string location_text;
  std::string sky_text;
  std::string look_at_text = fixed_look_at ? "look_at <" + job.fixed_look_at_text + ">" : "";
  frame_lens_text lens_text;
  std::vector<std::string_view> parts;
  frame_progress progress(out);
  int frames = static_cast<int>(cameras.size());
  for (int i = 1; i <= frames; ++i) {
    // The number is shown before the frame is written, so a failed output stops the job without
    // creating that frame's file.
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
    const std::string name = job.names[static_cast<std::size_t>(i - 1)];
    bool written = false;
    const frame_lens own_lens = lens_of(lenses, static_cast<std::size_t>(i - 1));
    if (own_lens.angle || own_lens.focal_point) {
      const lens_parts lens = lens_parts_of(own_lens, pieces.lens, lens_text);
      lens_script_parts(pieces, location_text, sky_text, look_at_text, lens, parts);
      written = write_file_atomically(name, parts);
    } else {
      written =
          write_file_atomically(name, script_parts(pieces, location_text, sky_text, look_at_text));
    }
    // Leaves without finish(), so the progress line stays open after the number of the failed
    // frame.
    if (!written) return cannot_write_file(name);
  }
  progress.finish();
  return std::nullopt;
}
