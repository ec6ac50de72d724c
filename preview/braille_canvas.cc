/*
 * Keeps a grid of character cells that drawing calls change and rendering turns into one string of
 * terminal escape sequences. Circles are drawn through the single-dot setter, and dots and text
 * both reach their cells through one bounds-checked lookup, so shapes may hang over the edges.
 * Rendering walks the rows top to bottom and passes the last colour sent from row to row, so a
 * colour sequence is written only when the colour changes.
 */
#include "preview/braille_canvas.h"

#include "common/limits.h"

#include <array>

namespace {

// Row and column are widened before the multiplication so that a large canvas does not overflow
// int.
canvas_cell* cell_at(braille_canvas& canvas, int column, int row) {
  if (column < 0 || row < 0 || column >= canvas.columns || row >= canvas.rows) return nullptr;
  return &canvas.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas.columns) +
                       static_cast<std::size_t>(column)];
}

// The cell index holding pixel `pixel`, rounding down for pixels left of or
// above the canvas.
int cell_index(int pixel, int dots_per_cell) {
  // Plain division truncates towards zero, which would pull pixel -1 into cell 0. With 2 dots per
  // cell, pixel -3 gives -((3 + 1) / 2) = -2.
  return pixel >= 0 ? pixel / dots_per_cell : -((-pixel + dots_per_cell - 1) / dots_per_cell);
}

// Braille dots 1-3 run down the left column, 4-6 down the right one, and 7
// and 8 form the bottom row (left, right).
std::uint8_t dot_bit(int across, int down) {
  const int bit = down < 3 ? down + 3 * across : 6 + across;
  return static_cast<std::uint8_t>(1u << bit);
}

bool is_empty(const canvas_cell& cell) { return cell.dots == 0 && cell.text == 0; }

// UTF-8 of the braille pattern U+2800 + dots.
void append_braille(std::string& out, std::uint8_t dots) {
  out += static_cast<char>(0xE2);
  // The top two dot bits go into the second byte and the low six into the third: 0xFF becomes E2
  // A3 BF, which is U+28FF.
  out += static_cast<char>(0xA0 | (dots >> 6));
  out += static_cast<char>(0x80 | (dots & 0x3F));
}

void append_row(std::string& out, const braille_canvas& canvas, int row, int& colour) {
  const canvas_cell* first =
      &canvas.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas.columns)];
  int begin = 0;
  int end = canvas.columns;
  while (begin < end && is_empty(first[begin])) ++begin;
  while (end > begin && is_empty(first[end - 1])) --end;
  if (begin == end) return;
  // Terminal rows and columns count from 1, hence the added ones.
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(begin + 1) + 'H';
  for (int column = begin; column < end; ++column) {
    const canvas_cell& cell = first[column];
    if (is_empty(cell)) {
      out += ' ';
      continue;
    }
    if (cell.colour != colour) {
      colour = cell.colour;
      out += "\x1b[" + std::to_string(ansi_colour(colour)) + 'm';
    }
    if (cell.text != 0) {
      out += cell.text;
    } else {
      append_braille(out, cell.dots);
    }
  }
}

}  // namespace

braille_canvas make_canvas(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  braille_canvas canvas{columns, rows, {}};
  canvas.cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  return canvas;
}

canvas_size canvas_pixels(const braille_canvas& canvas) {
  return {canvas.columns * dots_across, canvas.rows * dots_down};
}

void set_dot(braille_canvas& canvas, int x, int y, int colour) {
  // This must come before the division: -1 / 2 is 0, so a pixel just off the left edge would
  // otherwise light column 0.
  if (x < 0 || y < 0) return;
  canvas_cell* cell = cell_at(canvas, x / dots_across, y / dots_down);
  if (cell == nullptr) return;
  // Rendering prefers text to dots, so a leftover character would hide the new dot.
  if (cell->text != 0) *cell = {};
  cell->dots = static_cast<std::uint8_t>(cell->dots | dot_bit(x % dots_across, y % dots_down));
  cell->colour = colour;
}

void draw_circle(braille_canvas& canvas, int x, int y, int radius, int colour) {
  // Midpoint circle algorithm: walk one octant from (radius, 0) while the
  // decision value `error` tracks which side of the true circle the midpoint
  // between the two candidate pixels lies on; mirror each pixel eight ways.
  int across = radius;
  int down = 0;
  int error = 1 - radius;
  while (across >= down) {
    for (const auto& [px, py] : std::array<std::array<int, 2>, 8>{{{across, down},
                                                                   {down, across},
                                                                   {-down, across},
                                                                   {-across, down},
                                                                   {-across, -down},
                                                                   {-down, -across},
                                                                   {down, -across},
                                                                   {across, -down}}}) {
      set_dot(canvas, x + px, y + py, colour);
    }
    ++down;
    // For radius 2, error starts at -1; after (2, 0) it becomes -1 + 3 = 2, so after (2, 1) across
    // drops to 1, below down = 2, and the loop ends.
    if (error < 0) {
      error += 2 * down + 1;
    } else {
      --across;
      error += 2 * (down - across) + 1;
    }
  }
}

void draw_text(braille_canvas& canvas, int x, int y, std::string_view text, int colour) {
  const int row = cell_index(y, dots_down);
  int column = cell_index(x, dots_across);
  for (char c : text) {
    // The column advances for clipped and blank characters too, so text starting left of the
    // canvas shows its tail in the right place.
    canvas_cell* cell = cell_at(canvas, column++, row);
    if (cell == nullptr || c == ' ') continue;
    // Bytes from 0x80 up fail this test whether char is signed or not, so a multi-byte UTF-8
    // character shows one '?' per byte.
    const bool printable = c > ' ' && c < 0x7F;
    *cell = {0, printable ? c : '?', colour};
  }
}

int ansi_colour(int palette_index) {
  constexpr int size = static_cast<int>(palette_ansi_colours.size());
  // The second remainder brings negative indexes into range: with 16 colours, -1 becomes 15.
  return palette_ansi_colours[static_cast<std::size_t>((palette_index % size + size) % size)];
}

std::string render_canvas(const braille_canvas& canvas) {
  std::string out;
  // Starting from -1 makes a first cell of colour 0 send its sequence too.
  int colour = -1;
  for (int row = 0; row < canvas.rows; ++row) append_row(out, canvas, row, colour);
  if (colour != -1) out += "\x1b[0m";
  return out;
}
