#include "script/animation_writer.h"

#include "common/file_io.h"
#include "common/point.h"
#include "common/text.h"
#include "script/frame_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int include_count(int frames) {
  return (frames + animation_include_frames - 1) / animation_include_frames;
}

// Digits of the include files' numbers, all zero-padded to the widest.
int include_width(int frames) {
  return static_cast<int>(positive_digits(include_count(frames)).size());
}

// The lines NAME.pov gains in front of its camera: the frame being rendered,
// which stops the parse with a message when it lies outside the animation,
// and the include of the file that holds it. POV-Ray renders a one-frame
// animation as a still, whose frame_number is 0. The message names the name
// once, so that with the longest name it stays within max_pov_string_bytes.
std::string include_lines(std::string_view name, int frames) {
  std::string last = positive_digits(frames);
  std::string n(name);
  return std::string("#declare Travoy_Frame = ") + (frames == 1 ? "1" : "frame_number") + ";\n" +
         "#if (Travoy_Frame < 1 | Travoy_Frame > " + last + ") #error \"Render frames 1 to " +
         last + " through povray " + n + ".ini\" #end\n" + "#include concat(\"" + n +
         "_\", str(div(Travoy_Frame - 1, " + positive_digits(animation_include_frames) +
         ") + 1, -" + positive_digits(include_width(frames)) + ", 0), \".inc\")\n";
}

// Where the include lines go: at the template's statement offset, in front of
// the camera keyword (or of the directive holding an array of cameras), which
// the scan finds outside every comment and string, so that POV-Ray reads them
// as statements of their own. They go in front of the blanks before it, and
// after other text on its line they start a line of their own.
std::string with_include_lines(std::string_view before_location, std::size_t statement_offset,
                               std::string_view lines) {
  std::string_view head = before_location.substr(0, statement_offset);
  std::size_t last_text = head.find_last_not_of(" \t");
  std::size_t at = last_text == std::string_view::npos ? 0 : last_text + 1;
  std::string text(before_location.substr(0, at));
  if (at > 0 && head[at - 1] != '\n') text += '\n';
  text += lines;
  text += before_location.substr(at);
  return text;
}

// A blank after an identifier written in place of a vector when the template
// goes on with a character that would join it (a letter, a digit, '_' or
// '.'), as in "location<0,5,-10>look_at<0,0,0>".
void separate_from(std::string& text, std::string_view next) {
  if (next.empty()) return;
  char c = next.front();
  bool joins = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.';
  if (joins) text += ' ';
}

// Two coordinates are one value only when their bits agree: -0 and 0 compare
// equal but are written differently.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same_point_text(const point& a, const point& b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
}

// True when every frame of `chunk` but the last looks at the next frame's
// location, so that the locations plus the last look_at serve both.
bool looks_at_next_location(std::span<const frame_camera> chunk) {
  for (std::size_t i = 0; i + 1 < chunk.size(); ++i) {
    if (!same_point_text(chunk[i].look_at, chunk[i + 1].location)) return false;
  }
  return true;
}

// One element of an array, a vector or a number, on a line of its own.
void append_array_line(std::string& out, const point& p, bool last) {
  out += "  <";
  append_point_text(out, p);
  out += last ? ">\n" : ">,\n";
}

void append_array_line(std::string& out, double value, bool last) {
  out += "  ";
  append_coordinate_text(out, value);
  out += last ? "\n" : ",\n";
}

// "#declare IDENTIFIER = array[SIZE] {", the vectors or numbers pick(0) to
// pick(SIZE - 1) one to a line, and "}".
template <typename Pick>
void append_array(std::string& out, std::string_view identifier, std::size_t size, Pick pick) {
  out += "#declare ";
  out += identifier;
  out += " = array[" + std::to_string(size) + "] {\n";
  for (std::size_t i = 0; i < size; ++i) append_array_line(out, pick(i), i + 1 == size);
  out += "}\n";
}

// How many of `parts` make up the template's text up to its location keyword
// (the pieces of `before_location`, which the lens may have cut).
std::size_t parts_before(std::span<const std::string_view> parts,
                         std::string_view before_location) {
  const char* end = before_location.data() + before_location.size();
  std::size_t k = 0;
  while (k < parts.size() && parts[k].data() + parts[k].size() != end) ++k;
  return k + 1;
}

// The template's text after offset `last` of it.
std::string_view text_after(const template_pieces& pieces, std::size_t last) {
  const char* base = pieces.before_location.data();
  const auto size =
      static_cast<std::size_t>(pieces.after_look_at.data() + pieces.after_look_at.size() - base);
  return last + 1 < size ? std::string_view(base + last + 1, size - last - 1) : std::string_view();
}

std::string joined(std::span<const std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// "#declare IDENTIFIER = ARRAY[index];", the index counting from 0 at frame
// `first_frame` - `offset`.
void append_lookup(std::string& out, std::string_view identifier, std::string_view array,
                   int first_frame, int offset) {
  out += "#declare ";
  out += identifier;
  out += " = ";
  out += array;
  int shift = first_frame - offset;
  out += shift == 0 ? "[Travoy_Frame];\n" : "[Travoy_Frame - " + std::to_string(shift) + "];\n";
}

// The angles and focal points of the frames from `first_frame` on (`chunk`,
// one per frame), each array and its lookup when the chunk's first frame
// sets it.
void append_lens_arrays(std::string& out, std::span<const frame_lens> chunk, int first_frame) {
  if (chunk.front().angle) {
    append_array(out, "Travoy_Angles", chunk.size(),
                 [chunk](std::size_t i) { return *chunk[i].angle; });
    append_lookup(out, "Travoy_Angle", "Travoy_Angles", first_frame, 0);
  }
  if (chunk.front().focal_point) {
    append_array(out, "Travoy_Focal_Points", chunk.size(),
                 [chunk](std::size_t i) { return *chunk[i].focal_point; });
    append_lookup(out, "Travoy_Focal_Point", "Travoy_Focal_Points", first_frame, 0);
  }
}

}  // namespace

std::string animation_include_name(std::string_view name, int frames, int frame) {
  const int include = (frame - 1) / animation_include_frames + 1;
  return std::string(name) + "_" + zero_padded(include, include_width(frames)) + ".inc";
}

std::vector<std::string> animation_file_names(std::string_view name, int frames) {
  std::vector<std::string> names;
  for (int first = 1; first <= frames; first += animation_include_frames) {
    names.push_back(animation_include_name(name, frames, first));
  }
  names.push_back(std::string(name) + ".pov");
  names.push_back(std::string(name) + ".ini");
  return names;
}

bool renderable_animation_name(std::string_view name) {
  if (name.empty() || name.size() > max_animation_name_bytes) return false;
  if (name.front() == '-' || name.front() == '+') return false;
  const std::string_view file_part = name.substr(file_part_start(name));
  if (!file_part.empty() && file_part.find_first_not_of('.') == std::string_view::npos) {
    return false;
  }
  constexpr std::string_view refused = " \"#',;=[\\]";
  return std::none_of(name.begin(), name.end(), [refused](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x7f || refused.find(c) != std::string_view::npos;
  });
}

namespace {

// The three texts NAME.pov writes in place of the camera's vectors.
struct scene_vectors {
  std::string_view location;
  std::string_view sky;
  std::string_view look_at;
};

// NAME.pov's text, with the frame's angle or focal point looked up where
// set: the lens places are offsets into the template, so the head with its
// include lines is joined from the template's cut pieces (without a lens,
// the template's text up to its location).
std::string lens_scene_text(std::string_view name, const template_pieces& pieces, int frames,
                            const scene_vectors& vectors, bool angle, bool focal_point) {
  std::string focal = focal_point ? "Travoy_Focal_Point" : "";
  if (focal_point && pieces.lens.focal_point) {
    separate_from(focal, text_after(pieces, pieces.lens.focal_point->end_offset));
  }
  std::string focal_section;
  std::string inserted;
  const lens_parts lens =
      place_lens(pieces.lens, angle ? "Travoy_Angle" : "", focal, focal_section, inserted);
  std::vector<std::string_view> parts;
  lens_script_parts(pieces, vectors.location, vectors.sky, vectors.look_at, lens, parts);
  const std::size_t original_head = parts_before(parts, pieces.before_location);
  std::string text = with_include_lines(joined(std::span(parts).first(original_head)),
                                        pieces.statement_offset, include_lines(name, frames));
  for (std::size_t k = original_head; k < parts.size(); ++k) text += parts[k];
  return text;
}

}  // namespace

std::string animation_scene_text(std::string_view name, const template_pieces& pieces, int frames,
                                 std::string_view fixed_look_at_text, bool sky, bool angle,
                                 bool focal_point) {
  std::string location = "location Travoy_Location";
  separate_from(location, pieces.between.empty() ? "look_at" : pieces.between);
  std::string look_at;
  if (fixed_look_at_text.empty()) {
    look_at = "look_at Travoy_Look_At";
    separate_from(look_at, pieces.after_look_at);
  } else {
    look_at = "look_at <" + std::string(fixed_look_at_text) + ">";
  }
  return lens_scene_text(name, pieces, frames, {location, sky ? "sky Travoy_Sky " : "", look_at},
                         angle, focal_point);
}

std::string animation_include_text(std::span<const frame_camera> cameras,
                                   std::span<const frame_lens> lenses, int first, int last,
                                   bool fixed_look_at) {
  const auto start = static_cast<std::size_t>(first - 1);
  const auto length = static_cast<std::size_t>(last - first + 1);
  std::span<const frame_camera> chunk = cameras.subspan(start, length);
  std::size_t count = chunk.size();
  std::string text = "// The camera of frames " + positive_digits(first) + " to " +
                     positive_digits(last) + ", looked up by Travoy_Frame.\n";
  auto location = [chunk](std::size_t i) { return chunk[i].location; };
  auto look_at = [chunk](std::size_t i) { return chunk[i].look_at; };
  if (fixed_look_at) {
    append_array(text, "Travoy_Locations", count, location);
    append_lookup(text, "Travoy_Location", "Travoy_Locations", first, 0);
  } else if (looks_at_next_location(chunk)) {
    // Each frame looks at the next one's location: the locations and, one
    // further, the last frame's look_at.
    auto path = [chunk](std::size_t i) {
      return i < chunk.size() ? chunk[i].location : chunk.back().look_at;
    };
    append_array(text, "Travoy_Path", count + 1, path);
    append_lookup(text, "Travoy_Location", "Travoy_Path", first, 0);
    append_lookup(text, "Travoy_Look_At", "Travoy_Path", first, 1);
  } else {
    append_array(text, "Travoy_Locations", count, location);
    append_array(text, "Travoy_Look_Ats", count, look_at);
    append_lookup(text, "Travoy_Location", "Travoy_Locations", first, 0);
    append_lookup(text, "Travoy_Look_At", "Travoy_Look_Ats", first, 0);
  }
  if (chunk.front().sky) {
    append_array(text, "Travoy_Skies", count, [chunk](std::size_t i) { return *chunk[i].sky; });
    append_lookup(text, "Travoy_Sky", "Travoy_Skies", first, 0);
  }
  if (!lenses.empty()) append_lens_arrays(text, lenses.subspan(start, length), first);
  return text;
}

std::string animation_ini_text(std::string_view name, int frames) {
  std::string n(name);
  return "; Renders " + n + ".pov, all frames in one POV-Ray process, from the directory\n" +
         "; travoy ran in: povray " + n + ".ini, with +W, +H and quality options as you like,\n" +
         "; and +SFa +EFb for frames a to b only.\n" + "Input_File_Name=" + n + ".pov\n" +
         "Initial_Frame=1\n" + "Final_Frame=" + positive_digits(frames) + "\n" +
         "Output_File_Name=" + n + "\n";
}

status write_animation(const animation_job& job, const template_pieces& pieces,
                       std::span<const frame_camera> cameras, std::span<const frame_lens> lenses,
                       console& out) {
  bool fixed_look_at = !job.fixed_look_at_text.empty();
  int frames = static_cast<int>(cameras.size());
  // The include files, then NAME.pov and NAME.ini.
  const std::size_t includes = job.files.size() - 2;
  const std::string scene = job.files[includes];
  const std::string ini = job.files[includes + 1];

  frame_progress progress(out);
  for (std::size_t k = 0; k < includes; ++k) {
    int first = static_cast<int>(k) * animation_include_frames + 1;
    int last = std::min(frames, first + animation_include_frames - 1);
    if (!progress.show(last)) return standard_output_failed();
    const std::string include = job.files[k];
    if (!write_file_atomically(include,
                               animation_include_text(cameras, lenses, first, last, fixed_look_at)))
      return cannot_write_file(include);
  }
  progress.finish();

  const frame_lens first_lens = lens_of(lenses, 0);
  if (!write_file_atomically(
          scene, animation_scene_text(job.name, pieces, frames, job.fixed_look_at_text,
                                      cameras.front().sky.has_value(), first_lens.angle.has_value(),
                                      first_lens.focal_point.has_value())))
    return cannot_write_file(scene);
  if (!write_file_atomically(ini, animation_ini_text(job.name, frames)))
    return cannot_write_file(ini);
  return std::nullopt;
}
