#pragma once

// The graphics screen the preview draws on: a pixel screen with a 16-colour
// palette, circle outlines, text at a pixel position and a wait for one key,
// offered by a back end (the terminal, or a recorder in tests).

#include <string_view>

// The display drivers a back end can have built in.
enum class display_driver { ega_vga };

// Adapter codes written back by initgraph (detect_adapter asks it to detect).
inline constexpr int detect_adapter = 0;
inline constexpr int ega_adapter = 3;
inline constexpr int vga_adapter = 9;

// The mode initgraph reports for a VGA screen: 16 colours, one page.
inline constexpr int vga_high_mode = 2;

// Result codes of graphresult.
inline constexpr int graphics_ok = 0;
inline constexpr int graphics_not_detected = -2;

// What getch returns instead of a key when the screen changed under the
// picture (the terminal was resized, or taken back after the process was
// stopped): the screen is clear, maybe of a new size, and the picture must be
// drawn again before the next getch. Keys are never negative.
inline constexpr int screen_changed = -1;

// The operations of the graphics library that the preview uses. Column 0 is the
// left edge of the screen and row 0 the top edge; colours are indices into the
// default 16-colour palette (1 blue, 2 green, 15 white).
class graphics_screen {
 public:
  virtual ~graphics_screen() = default;

  // Makes `driver` available to initgraph; a negative result means failure.
  virtual int registerbgidriver(display_driver driver) = 0;

  // Switches to graphics mode (with `graphdriver` detect_adapter: on the adapter
  // found) and writes the adapter and mode codes back; graphresult tells whether
  // it worked. `driver_path` is the directory of driver files.
  virtual void initgraph(int& graphdriver, int& graphmode, std::string_view driver_path) = 0;

  // The result code of the last start-up; graphics_ok is success.
  virtual int graphresult() = 0;

  // Leaves graphics mode and releases what initgraph obtained.
  virtual void closegraph() = 0;

  // The largest column index of the screen.
  virtual int getmaxx() = 0;

  // The largest row index of the screen.
  virtual int getmaxy() = 0;

  // Sets the colour of all following drawing and text.
  virtual void setcolor(int colour) = 0;

  // Draws the outline of a circle around pixel (x, y); radius 0 sets (x, y).
  virtual void circle(int x, int y, int radius) = 0;

  // Draws `text` in the default font with its top left corner at pixel (x, y).
  virtual void outtextxy(int x, int y, std::string_view text) = 0;

  // Waits for one key press and returns the key, or screen_changed; everything
  // drawn so far is on the screen while it waits.
  virtual int getch() = 0;

  // Returns the display to the mode it had before initgraph.
  virtual void restorecrtmode() = 0;
};
