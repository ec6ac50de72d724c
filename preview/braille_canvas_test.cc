#include "preview/braille_canvas.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {

using pixel = std::pair<int, int>;

// A midpoint circle keeps each pixel within half a pixel of the true radius
// (its decision value bounds x^2 + y^2 - r^2 by about r).
constexpr double max_outline_error = 0.5;

// The braille dot bit of each pixel of a cell, by row and column.
constexpr std::uint8_t dot_bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Every dot set on the canvas, as (x, y) pixels.
std::set<pixel> dots_of(const braille_canvas& canvas) {
  std::set<pixel> dots;
  const canvas_size size = canvas_pixels(canvas);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const canvas_cell& cell =
          canvas
              .cells[static_cast<std::size_t>((y / dots_down) * canvas.columns + x / dots_across)];
      if (cell.text == 0 && (cell.dots & dot_bits[y % 4][x % 2]) != 0) dots.insert({x, y});
    }
  }
  return dots;
}

std::string braille(unsigned code_point_offset) {
  std::string out;
  out += static_cast<char>(0xE2);
  out += static_cast<char>(0xA0 | (code_point_offset >> 6));
  out += static_cast<char>(0x80 | (code_point_offset & 0x3F));
  return out;
}

}  // namespace

TEST(BrailleCanvas, IsTwoByFourDotsPerCell) {
  const braille_canvas canvas = make_canvas(80, 24);
  EXPECT_EQ(canvas_pixels(canvas).width, 160);
  EXPECT_EQ(canvas_pixels(canvas).height, 96);
  EXPECT_EQ(canvas.cells.size(), 80u * 24u);
  EXPECT_TRUE(make_canvas(0, 24).cells.empty());
}

TEST(BrailleCanvas, EachDotOfACellIsItsBraillePattern) {
  struct row {
    int x, y;
    const char* glyph;
  };
  // Dots 1, 2, 3 run down the left column, 4, 5, 6 down the right one, 7 and 8
  // are the bottom row.
  const row rows[] = {
      {0, 0, "\u2801"}, {0, 1, "\u2802"}, {0, 2, "\u2804"}, {1, 0, "\u2808"},
      {1, 1, "\u2810"}, {1, 2, "\u2820"}, {0, 3, "\u2840"}, {1, 3, "\u2880"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    braille_canvas canvas = make_canvas(1, 1);
    set_dot(canvas, r.x, r.y, 15);
    EXPECT_EQ(render_canvas(canvas), std::string("\x1b[1;1H\x1b[97m") + r.glyph + "\x1b[0m");
  }
  braille_canvas full = make_canvas(1, 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 2; ++x) set_dot(full, x, y, 15);
  }
  EXPECT_EQ(full.cells[0].dots, 0xFF);
}

TEST(BrailleCanvas, DotsOffTheCanvasAreDropped) {
  braille_canvas canvas = make_canvas(2, 1);
  for (const pixel& p : {pixel{-1, 0}, pixel{0, -1}, pixel{4, 0}, pixel{0, 4}, pixel{-32768, 2}}) {
    set_dot(canvas, p.first, p.second, 1);
  }
  EXPECT_EQ(render_canvas(canvas), "");
}

TEST(BrailleCanvas, CirclesAreMidpointOutlines) {
  struct row {
    int radius;
    std::set<pixel> offsets;  // relative to the centre
  };
  const row rows[] = {
      {0, {{0, 0}}},
      {1, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
      {2,
       {{2, 0},
        {-2, 0},
        {0, 2},
        {0, -2},
        {2, 1},
        {2, -1},
        {-2, 1},
        {-2, -1},
        {1, 2},
        {-1, 2},
        {1, -2},
        {-1, -2}}},
      {-1, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("radius " + std::to_string(r.radius));
    braille_canvas canvas = make_canvas(8, 4);
    draw_circle(canvas, 7, 9, r.radius, 1);
    std::set<pixel> expected;
    for (const pixel& o : r.offsets) expected.insert({7 + o.first, 9 + o.second});
    EXPECT_EQ(dots_of(canvas), expected);
  }
  // Larger circles: every dot lies within half a pixel of the true circle and
  // the outline is closed (each dot has a neighbour in its 8-neighbourhood).
  braille_canvas canvas = make_canvas(20, 10);
  draw_circle(canvas, 20, 20, 15, 1);
  const std::set<pixel> dots = dots_of(canvas);
  EXPECT_GT(dots.size(), 80u);
  for (const pixel& d : dots) {
    SCOPED_TRACE(std::to_string(d.first) + "," + std::to_string(d.second));
    EXPECT_NEAR(std::hypot(d.first - 20, d.second - 20), 15.0, max_outline_error);
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx != 0 || dy != 0) && dots.count({d.first + dx, d.second + dy}) != 0) ++neighbours;
      }
    }
    EXPECT_GE(neighbours, 2);
  }
}

TEST(BrailleCanvas, CirclesAreClippedAtTheEdges) {
  braille_canvas canvas = make_canvas(2, 2);
  draw_circle(canvas, 0, 0, 2, 1);
  EXPECT_EQ(dots_of(canvas), (std::set<pixel>{{2, 0}, {0, 2}, {2, 1}, {1, 2}}));
}

TEST(BrailleCanvas, TextFillsCellsFromTheCellOfItsTopLeftPixel) {
  struct row {
    const char* name;
    int x, y;
    const char* text;
    const char* expected;
  };
  const row rows[] = {
      {"inside a cell", 3, 7, "12", "\x1b[2;2H\x1b[32m12\x1b[0m"},
      {"clipped on the right", 8, 0, "345", "\x1b[1;5H\x1b[32m3\x1b[0m"},
      {"starting left of the canvas", -3, 4, "789", "\x1b[2;1H\x1b[32m9\x1b[0m"},
      {"above the canvas", 0, -1, "1", ""},
      {"below the canvas", 0, 8, "1", ""},
      {"not printable", 0, 0, "a\tb\x80", "\x1b[1;1H\x1b[32ma?b?\x1b[0m"},
      {"blank leaves the cell", 0, 0, "a b", "\x1b[1;1H\x1b[32ma b\x1b[0m"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    braille_canvas canvas = make_canvas(5, 2);
    draw_text(canvas, r.x, r.y, r.text, 2);
    EXPECT_EQ(render_canvas(canvas), r.expected);
  }
}

TEST(BrailleCanvas, TheLastDrawingInACellWins) {
  braille_canvas canvas = make_canvas(3, 1);
  set_dot(canvas, 0, 0, 1);
  set_dot(canvas, 1, 0, 15);  // same cell: both dots, now white
  draw_text(canvas, 2, 0, "x", 2);
  set_dot(canvas, 3, 3, 1);  // a dot replaces the text of its cell
  set_dot(canvas, 4, 0, 1);
  draw_text(canvas, 4, 0, " ", 2);  // a blank does not erase
  EXPECT_EQ(render_canvas(canvas), "\x1b[1;1H\x1b[97m" + braille(0x09) + "\x1b[34m" +
                                       braille(0x80) + braille(0x01) + "\x1b[0m");
}

TEST(BrailleCanvas, RendersOnlyRowsWithContentAndChangesColourOnlyWhenNeeded) {
  braille_canvas canvas = make_canvas(6, 3);
  set_dot(canvas, 2, 0, 1);   // row 1, cell 2
  set_dot(canvas, 10, 0, 1);  // row 1, cell 6: blanks between
  set_dot(canvas, 8, 8, 1);   // row 3, cell 5, same colour: no new SGR
  draw_text(canvas, 10, 8, "7", 2);
  EXPECT_EQ(render_canvas(canvas), "\x1b[1;2H\x1b[34m" + braille(0x01) + "   " + braille(0x01) +
                                       "\x1b[3;5H" + braille(0x01) + "\x1b[32m7\x1b[0m");
  EXPECT_EQ(render_canvas(make_canvas(4, 4)), "");
}

TEST(AnsiColour, MapsThePaletteToAnsiColours) {
  // EGA index 1 is blue, which ANSI numbers 4; ANSI 1 would be red.
  EXPECT_EQ(ansi_colour(1), 34);
  EXPECT_EQ(ansi_colour(2), 32);
  EXPECT_EQ(ansi_colour(15), 97);
  EXPECT_EQ(ansi_colour(4), 31);
  EXPECT_EQ(ansi_colour(0), 30);
  EXPECT_EQ(ansi_colour(17), 34);
}
