#pragma once

// The surface the preview draws on: a grid of pixels in a 16-colour palette
// with points, circle outlines, text and a wait for one key, offered by a back
// end (the terminal, or a recorder in tests).

#include <string_view>

// Pixels across and down. Column 0 is the left edge and row 0 the top edge.
struct canvas_size {
  int width = 0;
  int height = 0;
};

// The colours the preview draws in, as indices into the 16-colour palette
// (palette_ansi_colours in common/limits.h); a back end shows each as near as
// it can.
enum class palette_colour { blue = 1, green = 2, magenta = 13, yellow = 14, white = 15 };

// What ended a wait for a key.
enum class wait_end {
  // A key was pressed, or the input is gone: the picture is done.
  key,
  // The screen changed under the picture (the terminal was resized, or taken
  // back after the process was stopped): the canvas is clear, maybe of a new
  // size, and the picture must be drawn again before the next wait.
  screen_changed,
};

class canvas {
 public:
  virtual ~canvas() = default;

  // The canvas's size in pixels.
  virtual canvas_size size() const = 0;

  // Sets pixel (x, y); a pixel off the canvas is not drawn.
  virtual void point(int x, int y, palette_colour colour) = 0;

  // Draws the outline of a circle of `radius` pixels around pixel (x, y).
  virtual void circle(int x, int y, int radius, palette_colour colour) = 0;

  // Draws `text` in the back end's font with its top left corner at pixel (x, y).
  virtual void text(int x, int y, std::string_view text, palette_colour colour) = 0;

  // Shows everything drawn so far and waits for one key, which is not echoed.
  virtual wait_end wait_for_key() = 0;
};
