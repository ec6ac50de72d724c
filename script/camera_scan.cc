#include "script/camera_scan.h"

#include "script/text.h"

#include <optional>

namespace {

// One line of the template at a time: the text from `start` up to, not
// including, the line break at `end` (or the end of the text).
struct line_cursor {
  std::string_view text;
  std::size_t start = 0;
  std::size_t end = 0;
  int number = 1;
};

line_cursor first_line(std::string_view text) {
  std::size_t end = text.find('\n');
  return {text, 0, end == std::string_view::npos ? text.size() : end, 1};
}

// Moves to the next line; false at the end of the text. A text that ends with
// a line break has one more, empty, line after it.
bool next_line(line_cursor& line) {
  if (line.end == line.text.size()) return false;
  line.start = line.end + 1;
  std::size_t end = line.text.find('\n', line.start);
  line.end = end == std::string_view::npos ? line.text.size() : end;
  ++line.number;
  return true;
}

// The offset of `keyword` in the current line at or after `from`, else in the
// first later line that holds it; nothing when no remaining line does.
std::optional<std::size_t> find_keyword(line_cursor& line, std::size_t from,
                                        std::string_view keyword) {
  while (true) {
    std::string_view rest = line.text.substr(from, line.end - from);
    std::size_t found = search(rest, keyword);
    if (found < rest.size()) return from + found;
    if (!next_line(line)) return std::nullopt;
    from = line.start;
  }
}

// The offset of the first '>' in the current line at or after `from`, else
// the first '>' of a later line.
std::optional<std::size_t> find_closing(line_cursor& line, std::size_t from) {
  while (true) {
    std::size_t found = line.text.substr(0, line.end).find('>', from);
    if (found != std::string_view::npos) return found;
    if (!next_line(line)) return std::nullopt;
    from = line.start;
  }
}

int column_of(const line_cursor& line, std::size_t offset) {
  return static_cast<int>(offset - line.start) + 1;
}

bool find_camera_line(line_cursor& line) {
  while (true) {
    std::string_view whole = line.text.substr(line.start, line.end - line.start);
    if (search(whole, "camera") < whole.size()) return true;
    if (!next_line(line)) return false;
  }
}

}  // namespace

status scan_camera(std::string_view text, camera_section& section) {
  line_cursor line = first_line(text);
  if (!find_camera_line(line)) return failure{"\nERROR: No camera section.\n\n"};

  std::optional<std::size_t> found = find_keyword(line, line.start, "location");
  if (!found) return failure{"\nERROR: No location section.\n\n"};
  section.location_offset = *found;
  section.begin_location = line.number;
  section.begin_location_pos = column_of(line, *found);

  found = find_closing(line, section.location_offset);
  if (!found) return failure{"\nERROR: No closing '>' in location section.\n\n"};
  section.location_end_offset = *found;
  section.end_location = line.number;
  section.end_location_pos = column_of(line, *found);

  found = find_keyword(line, section.location_end_offset + 1, "look_at");
  if (!found) return failure{"\nERROR: No look_at section.\n\n"};
  section.look_at_offset = *found;
  section.begin_look_at = line.number;
  section.begin_look_at_pos = column_of(line, *found);

  found = find_closing(line, section.look_at_offset);
  if (!found) return failure{"\nERROR: No closing '>' in look_at section.\n\n"};
  section.look_at_end_offset = *found;
  section.end_look_at = line.number;
  section.end_look_at_pos = column_of(line, *found);
  return std::nullopt;
}

template_pieces split_template(std::string_view text, const camera_section& section) {
  template_pieces pieces;
  pieces.before_location = text.substr(0, section.location_offset);
  std::size_t between_start = section.location_end_offset + 1;
  pieces.between = text.substr(between_start, section.look_at_offset - between_start);
  pieces.after_look_at = text.substr(section.look_at_end_offset + 1);
  pieces.final_line_break = pieces.after_look_at.find('\n') != std::string_view::npos;
  return pieces;
}
