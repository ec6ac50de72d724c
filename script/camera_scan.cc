#include "script/camera_scan.h"

#include "common/numbers.h"
#include "common/text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A walk through the template in the order POV-Ray reads it: the offset of
// the next character. Every character is stepped over once.
struct reader {
  std::string_view text;
  std::size_t at = 0;
};

bool at_end(const reader& r) { return r.at >= r.text.size(); }

// The character `ahead` places after the reader's, or NUL past the end.
char peek(const reader& r, std::size_t ahead = 0) {
  return r.at + ahead < r.text.size() ? r.text[r.at + ahead] : '\0';
}

bool at_pair(const reader& r, char first, char second) {
  return peek(r) == first && peek(r, 1) == second;
}

void step(reader& r) { ++r.at; }

void step_over(reader& r, std::size_t count) {
  for (std::size_t k = 0; k < count && !at_end(r); ++k) step(r);
}

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Block comments nest: each "/*" inside one needs its own "*/". Quotes and
// "//" inside a block comment mean nothing.
void skip_block_comment(reader& r) {
  int depth = 0;
  do {
    if (at_pair(r, '/', '*')) {
      ++depth;
      step_over(r, 2);
    } else if (at_pair(r, '*', '/')) {
      --depth;
      step_over(r, 2);
    } else {
      step(r);
    }
  } while (depth > 0 && !at_end(r));
}

// Up to, not including, the line break, which ends the comment.
void skip_line_comment(reader& r) { r.at = std::min(r.text.find('\n', r.at), r.text.size()); }

// From the opening quote past the closing one; a backslash takes the
// character after it into the string, a quote included. A string may span
// lines.
void skip_string(reader& r) {
  step(r);
  while (!at_end(r) && r.text[r.at] != '"') step_over(r, r.text[r.at] == '\\' ? 2 : 1);
  step_over(r, 1);
}

// Skips the comment that begins at the reader; false when none does. One
// that is not closed runs to the end of the text.
bool skip_comment(reader& r) {
  if (at_pair(r, '/', '/')) {
    skip_line_comment(r);
  } else if (at_pair(r, '/', '*')) {
    skip_block_comment(r);
  } else {
    return false;
  }
  return true;
}

bool skip_comment_or_string(reader& r) {
  if (peek(r) == '"') {
    skip_string(r);
    return true;
  }
  return skip_comment(r);
}

// Steps over the whole word at the reader; the word.
std::string_view take_word(reader& r) {
  const std::size_t start = r.at;
  while (!at_end(r) && is_word_character(r.text[r.at])) step(r);
  return r.text.substr(start, r.at - start);
}

bool is_opening_bracket(char c) {
  return std::string_view("{([").find(c) != std::string_view::npos;
}

bool is_closing_bracket(char c) {
  return std::string_view("})]").find(c) != std::string_view::npos;
}

// How deep in brackets a walk through the text stands, and the directives
// that hold what it is inside.
struct bracket_nesting {
  int depth = 0;
  std::optional<std::size_t> last_directive;  // the last '#' outside brackets
  std::optional<std::size_t> holder;          // that '#' when the outermost bracket opened
};

// Takes the character `c` at offset `at`, outside comments and strings, into
// the nesting.
void note_character(bracket_nesting& nesting, char c, std::size_t at) {
  if (is_opening_bracket(c)) {
    if (nesting.depth++ == 0) nesting.holder = nesting.last_directive;
  } else if (is_closing_bracket(c) && nesting.depth > 0) {
    --nesting.depth;
  } else if (c == '#' && nesting.depth == 0) {
    nesting.last_directive = at;
  }
}

// The offset of the next word outside comments and strings that is
// `keyword` in any case, with the reader just past it; nothing when the text
// ends first. A word is a whole run of letters, digits and '_', so a keyword
// inside a longer word is not one. Every other character outside comments and
// strings goes into `nesting`, when given.
std::optional<std::size_t> find_word(reader& r, std::string_view keyword,
                                     bracket_nesting* nesting = nullptr) {
  while (!at_end(r)) {
    char c = r.text[r.at];
    if ((c == '/' || c == '"') && skip_comment_or_string(r)) continue;
    if (!is_word_character(c)) {
      if (nesting) note_character(*nesting, c, r.at);
      step(r);
      continue;
    }
    const std::size_t start = r.at;
    if (equal_ignoring_case(take_word(r), keyword)) return start;
  }
  return std::nullopt;
}

// Where a directive in front of the camera keyword at `camera` stands as a
// statement of its own, from the nesting of the text before it: in front of
// the keyword when it stands outside every bracket; inside one (a camera in an
// array's initializers, where POV-Ray takes no directive) in front of the last
// directive outside brackets before the outermost one, the #declare or #local
// that holds it; in front of the keyword when there is none.
std::size_t statement_offset(const bracket_nesting& nesting, std::size_t camera) {
  return nesting.depth > 0 && nesting.holder ? *nesting.holder : camera;
}

// Moves past white space and comments; the character that comes next, or NUL
// at the end.
char next_significant(reader& r) {
  while (!at_end(r)) {
    if (is_white_space(r.text[r.at])) {
      step(r);
    } else if (!skip_comment(r)) {
      return r.text[r.at];
    }
  }
  return '\0';
}

// From just after a vector's '<', the offset of the '>' that closes it: the
// first one outside parentheses, comments and strings, so that an expression
// such as (a > b ? 1 : 0) stays in the vector. The reader stops on it.
std::optional<std::size_t> find_closing(reader& r) {
  int parentheses = 0;
  while (!at_end(r)) {
    if (skip_comment_or_string(r)) continue;
    char c = r.text[r.at];
    if (c == '>' && parentheses == 0) return r.at;
    if (c == '(') ++parentheses;
    if (c == ')' && parentheses > 0) --parentheses;
    step(r);
  }
  return std::nullopt;
}

// The messages of one section's scan.
struct section_messages {
  message_kind no_keyword;
  message_kind no_vector;
  message_kind no_closing;
};

// Finds the keyword from the reader on, the vector after it and the '>'
// closing the vector, and leaves the reader just past that '>'.
status scan_section(reader& r, std::string_view keyword, const section_messages& messages,
                    section_span& span) {
  std::optional<std::size_t> found = find_word(r, keyword);
  if (!found) return failure{messages.no_keyword};
  span.begin_offset = *found;

  if (next_significant(r) != '<') return failure{messages.no_vector};
  step(r);
  found = find_closing(r);
  if (!found) return failure{messages.no_closing};
  span.end_offset = *found;
  step(r);
  return std::nullopt;
}

// The characters that continue an expression after a number.
bool continues_expression(char c) {
  return std::string_view("+-*/^?:<>=&|!.(").find(c) != std::string_view::npos;
}

// True when the number that ends at the reader stands alone: followed by
// neither a letter nor an operator. Moves past white space and comments when
// no letter follows.
bool stands_alone(reader& r) {
  if (is_word_character(peek(r))) return false;
  return !continues_expression(next_significant(r));
}

// The plain number at the reader (after white space and comments), with the
// reader past it: a number of the decimal grammar (an optional sign, digits
// with an optional point, an optional exponent), followed by neither a letter
// nor an operator; nothing otherwise, or when it is too large for a double.
// `span`, when given, gets where the number stands (its first and last
// character).
std::optional<double> plain_number(reader& r, section_span* span = nullptr) {
  next_significant(r);
  const number_read number = read_number(r.text, r.at, decimal_number);
  if (number.kind == number_kind::none) return std::nullopt;
  if (span) *span = {r.at, number.end - 1};
  r.at = number.end;
  if (!stands_alone(r) || number.kind != number_kind::value) return std::nullopt;
  return number.value;
}

// Steps over the next piece of a block's body: a comment, a string, a brace
// (which changes `depth`), a word or any other character. The word when it was
// one, empty otherwise.
std::string_view take_block_piece(reader& r, int& depth) {
  const char c = r.text[r.at];
  if ((c == '/' || c == '"') && skip_comment_or_string(r)) return {};
  if (is_word_character(c)) return take_word(r);
  if (c == '{') ++depth;
  if (c == '}') --depth;
  step(r);
  return {};
}

// The word "focal_point" that ends at the reader, `start` its first letter:
// where it and its vector stand, with the reader past the vector; nothing
// without a whole vector after it.
std::optional<section_span> focal_point_section(reader& r, std::size_t start) {
  if (next_significant(r) != '<') return std::nullopt;
  step(r);
  const std::optional<std::size_t> closing = find_closing(r);
  if (!closing) return std::nullopt;
  step(r);
  return section_span{start, *closing};
}

// Takes one word of the camera block itself into its angle and lens places.
void note_block_word(reader& r, std::string_view word, std::optional<double>& angle,
                     camera_lens_places& lens) {
  if (equal_ignoring_case(word, "angle")) {
    section_span span;
    angle = plain_number(r, &span);
    lens.angle = angle ? std::optional<section_span>(span) : std::nullopt;
  } else if (equal_ignoring_case(word, "focal_point")) {
    lens.focal_point = focal_point_section(r, r.at - word.size());
  } else if (equal_ignoring_case(word, "aperture")) {
    lens.aperture = true;
  } else if (equal_ignoring_case(word, "blur_samples")) {
    lens.blur_samples = true;
  }
}

// From just inside a camera block's '{', the plain number after the last
// "angle" among the words of the block itself (at depth 1, inside no nested
// block), with the reader past the block's '}'; nothing when there is no such
// word or no plain number follows the last one. `lens` gets the places of the
// block's lens settings.
std::optional<double> block_angle(reader& r, camera_lens_places& lens) {
  std::optional<double> angle;
  for (int depth = 1; depth > 0 && !at_end(r);) {
    const std::string_view word = take_block_piece(r, depth);
    if (depth == 1 && !word.empty()) note_block_word(r, word, angle, lens);
  }
  return angle;
}

// POV-Ray's perspective camera takes views wider than 0 and narrower than a
// half turn.
bool is_perspective_angle(double degrees) {
  constexpr double half_turn = 180.0;
  return degrees > 0.0 && degrees < half_turn;
}

// From just past the word "camera": the field of view of its block, or
// default_camera_angle; `lens` gets the places of its lens settings.
double camera_block_angle(reader& r, camera_lens_places& lens) {
  if (next_significant(r) != '{') return default_camera_angle;
  step(r);
  const std::optional<double> angle = block_angle(r, lens);
  if (!angle || !is_perspective_angle(*angle)) return default_camera_angle;
  return *angle;
}

// From just past the word "camera": the location section, then the look_at
// section.
status scan_sections(reader& r, camera_section& section) {
  constexpr section_messages location_messages{message_kind::no_location_section,
                                               message_kind::no_location_vector,
                                               message_kind::no_location_closing};
  constexpr section_messages look_at_messages{message_kind::no_look_at_section,
                                              message_kind::no_look_at_vector,
                                              message_kind::no_look_at_closing};
  if (status failed = scan_section(r, "location", location_messages, section.location)) {
    return failed;
  }
  return scan_section(r, "look_at", look_at_messages, section.look_at);
}

}  // namespace

template_scan scan_template(std::string_view text) {
  template_scan scan;
  reader r{text};
  bracket_nesting nesting;
  std::optional<std::size_t> camera = find_word(r, "camera", &nesting);
  if (!camera) {
    scan.camera = failure{message_kind::no_camera_section};
    return scan;
  }
  scan.section.statement_offset = statement_offset(nesting, *camera);
  reader block = r;  // the angle, read through the camera's own block
  scan.camera_angle = camera_block_angle(block, scan.section.lens);
  scan.camera = scan_sections(r, scan.section);
  return scan;
}

template_pieces split_template(std::string_view text, const camera_section& section) {
  template_pieces pieces;
  pieces.before_location = text.substr(0, section.location.begin_offset);
  pieces.statement_offset = section.statement_offset;
  std::size_t between_start = section.location.end_offset + 1;
  pieces.between = text.substr(between_start, section.look_at.begin_offset - between_start);
  pieces.after_look_at = text.substr(section.look_at.end_offset + 1);
  pieces.final_line_break = pieces.after_look_at.find('\n') != std::string_view::npos;
  pieces.lens = section.lens;
  return pieces;
}
