#pragma once

// A pixel screen made of terminal character cells: each cell shows a braille
// pattern of 2 x 4 dots or one character of text, in one colour.

#include "preview/canvas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Pixels per cell across and down.
inline constexpr int dots_across = 2;
inline constexpr int dots_down = 4;

// One character cell. The last drawing in a cell sets its colour; text
// replaces the dots of its cell, and a dot drawn later replaces the text.
struct canvas_cell {
  std::uint8_t dots = 0;  // braille dot bits in Unicode order (bit 0 = dot 1)
  char text = 0;          // a character of drawn text, or 0 for dots
  int colour = 0;         // palette index
};

struct braille_canvas {
  int columns = 0;                 // cells across
  int rows = 0;                    // cells down
  std::vector<canvas_cell> cells;  // row after row
};

// An empty canvas of `columns` x `rows` cells (none when either is not positive).
braille_canvas make_canvas(int columns, int rows);

// The canvas's size in pixels: `dots_across` x `dots_down` per cell.
canvas_size canvas_pixels(const braille_canvas& canvas);

// Sets the dot at pixel (x, y); a pixel off the canvas is ignored.
void set_dot(braille_canvas& canvas, int x, int y, int colour);

// Draws the outline of a circle around (x, y) with the midpoint circle
// algorithm; radius 0 sets the centre dot, a negative radius draws nothing.
void draw_circle(braille_canvas& canvas, int x, int y, int radius, int colour);

// Writes `text` one character a cell from the cell holding pixel (x, y)
// rightwards, clipped to the canvas. A blank leaves its cell as it was; a
// character other than printable ASCII shows as '?'.
void draw_text(braille_canvas& canvas, int x, int y, std::string_view text, int colour);

// The ANSI foreground colour (SGR parameter) of a 16-colour palette index,
// taken modulo 16: 1 blue 34, 2 green 32, 15 bright white 97, and so on.
int ansi_colour(int palette_index);

// The terminal output that paints the canvas on a cleared screen: each row that
// holds anything, from its first to its last non-empty cell, at its position,
// with colour changes as SGR sequences and the attributes reset at the end.
std::string render_canvas(const braille_canvas& canvas);
