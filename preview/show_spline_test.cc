#include "preview/show_spline.h"

#include "preview/recording_screen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr palette_colour blue = palette_colour::blue;
constexpr palette_colour green = palette_colour::green;
constexpr palette_colour yellow = palette_colour::yellow;
constexpr palette_colour white = palette_colour::white;

std::vector<canvas_call> calls_named(const recording_screen& screen, const std::string& name) {
  std::vector<canvas_call> kept;
  for (const canvas_call& call : screen.calls) {
    if (call.operation == name) kept.push_back(call);
  }
  return kept;
}

canvas_call circle_at(int x, int y, int radius, palette_colour colour) {
  return {"circle", {x, y, radius}, "", colour};
}
canvas_call point_at(int x, int y, palette_colour colour) { return {"point", {x, y}, "", colour}; }
canvas_call label_at(int x, int y, const std::string& text) {
  return {"text", {x, y}, text, green};
}
const canvas_call wait_call = {"wait_for_key", {}, "", std::nullopt};

}  // namespace

TEST(ShowSpline, DrawsControlPointsPathAndLabelsThenWaitsForAKey) {
  // The last position widens the box beyond the control points to x 0..105,
  // y 0..12, so with the 20-unit margins the window is 145 x 52 units: on a
  // 640 x 480 canvas dx = 639 / 145 = 4.4069, dy = 479 / 52 = 9.2115, each
  // pixel truncated.
  const std::vector<point> control{{0, 0, 0}, {100, 10, 0}, {30, 7, 0}};
  const std::vector<point> position{{0, 0, 0}, {65, 5, 0}, {105, 12, 0}};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, position);
  const std::vector<canvas_call> expected{
      circle_at(88, 184, 2, blue),    // (0, 0): 20 dx = 88.14, 20 dy = 184.23
      circle_at(528, 276, 2, blue),   // (100, 10): 528.83, 276.35
      circle_at(220, 248, 2, blue),   // (30, 7): 220.34, 248.71
      point_at(88, 184, blue),        // control point 0 is marked twice
      circle_at(88, 184, 1, white),   // the path's first position
      circle_at(374, 230, 1, white),  // (65, 5): 374.59, 230.29
      circle_at(550, 294, 1, white),  // (105, 12): 550.86, 294.77
      label_at(91, 187, "0"),         // 3 pixels right and down, truncated after adding
      label_at(531, 279, "1"),        // 528.83 + 3, 276.35 + 3
      label_at(223, 251, "2"),        // 220.34 + 3, 248.71 + 3
      wait_call,                      // the picture is up
  };
  EXPECT_EQ(screen.calls, expected);
}

TEST(ShowSpline, EachViewPutsItsOwnCoordinatesAcrossAndDown) {
  // The box is x 0..100, y 0..200, z 0..400; the third control point shows
  // which coordinate each view uses in which direction.
  const std::vector<point> control{{0, 0, 0}, {100, 200, 400}, {30, 50, 300}};
  struct row {
    view_plane view;
    const char* name;
    int column;  // of the third control point
    int row;
  };
  const row rows[] = {
      {view_plane::xy, "xy", 228, 139},  // x across: 50 * 639/140; y down: 70 * 479/240
      {view_plane::xz, "xz", 228, 348},  // x across; z down: 320 * 479/440
      {view_plane::yz, "yz", 464, 139},  // z across: 320 * 639/440; y down
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recording_screen screen;
    show_spline(screen, r.view, control, {});
    const std::vector<canvas_call> circles = calls_named(screen, "circle");
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[2], circle_at(r.column, r.row, 2, blue));
  }
}

TEST(ShowSpline, PointsSharingTheHorizontalCoordinateStandOnTheMiddleColumn) {
  // All x = 5 gives a window 40 units wide: column 20 * 639/40 = 319.5.
  const std::vector<point> control{{5, 0, 0}, {5, 10, 0}, {5, 3, 0}};
  const std::vector<point> position{{5, 1, 0}, {5, 9, 0}};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, position);
  std::size_t marks = 0;
  for (const canvas_call& call : screen.calls) {
    if (call.operation != "circle" && call.operation != "point") continue;
    SCOPED_TRACE(testing::PrintToString(call));
    EXPECT_EQ(call.arguments[0], 319);
    ++marks;
  }
  EXPECT_EQ(marks, 6u);
}

TEST(ShowSpline, LabelsEveryControlPointCountingFromZero) {
  // Twelve points, as from a closed path of eleven with its extra point: the
  // extra point is circled and labelled too, with the highest index.
  std::vector<point> control;
  for (int i = 0; i < 12; ++i) control.push_back({i * 10.0, (i % 3) * 7.0, 0});
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, {});
  const std::vector<canvas_call> labels = calls_named(screen, "text");
  ASSERT_EQ(labels.size(), 12u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, std::to_string(i));
  }
  // A circle at all twelve, then a dot at the first only.
  const std::vector<canvas_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 12u);
  for (const canvas_call& circle : circles) EXPECT_EQ(circle.arguments[2], 2);
  const std::vector<canvas_call> points = calls_named(screen, "point");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].arguments,
            (std::vector<int>{circles[0].arguments[0], circles[0].arguments[1]}));
}

TEST(ShowSpline, TheBoxStartsAtPlusMinus1215752191) {
  // Every x lies below -1215752191, so the largest x stays at that value and
  // the window runs from -2e9 - 20 to -1215752171: -1.5e9 falls on column
  // 500000020 * 639 / 784247849 = 407.4 (it would be 638 if the box had
  // started lower). Every y lies above +1215752191, so the smallest y stays
  // there: 2e9 falls on row 784247829 * 479 / 1784247849 = 210.5.
  const std::vector<point> control{{-2e9, 3e9, 0}, {-1.5e9, 2e9, 0}};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, {});
  const std::vector<canvas_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[1], circle_at(407, 210, 2, blue));
}

TEST(ShowSpline, APointWhosePixelIsNotANumberIsNotDrawnOnScreen) {
  // From -1e308 to 1e308 the window is wider than the largest double, so dx is
  // 0 and the far point's column is infinity * 0: it goes off screen instead of
  // to an arbitrary pixel. The near point's column is 0 * 0.
  const std::vector<point> control{{-1e308, 0, 0}, {1e308, 10, 0}};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, {});
  const std::vector<canvas_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].arguments[0], 0);
  EXPECT_LT(circles[1].arguments[0], 0);
}

TEST(ShowSpline, DrawsThePictureAgainAtTheNewSizeEachTimeTheScreenChanged) {
  // The window is 145 x 52 units, as above; control point 1 (100, 10) stands
  // 120 units right of `left` and 30 below `top` at every size.
  const std::vector<point> control{{0, 0, 0}, {100, 10, 0}, {30, 7, 0}};
  const std::vector<point> position{{0, 0, 0}, {65, 5, 0}, {105, 12, 0}};
  recording_screen screen;
  screen.waits = {wait_end::screen_changed, wait_end::screen_changed, wait_end::key};
  screen.sizes_after_change = {{160, 96}, {200, 120}};
  show_spline(screen, view_plane::xy, control, position);

  const canvas_call point_1[] = {
      circle_at(528, 276, 2, blue),  // 640 x 480: 120 * 639/145 = 528.8, 30 * 479/52 = 276.3
      circle_at(131, 54, 2, blue),   // 160 x 96: 131.6, 54.8
      circle_at(164, 68, 2, blue),   // 200 x 120: 164.7, 68.7
  };
  // One drawing per wait: the calls up to each wait, and nothing after the last.
  std::vector<std::vector<canvas_call>> drawings(1);
  for (const canvas_call& call : screen.calls) {
    if (call == wait_call) {
      drawings.emplace_back();
    } else {
      drawings.back().push_back(call);
    }
  }
  ASSERT_EQ(drawings.size(), 4u);
  EXPECT_TRUE(drawings.back().empty());
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("drawing " + std::to_string(i));
    std::vector<canvas_call> circles;
    std::size_t points = 0;
    std::size_t labels = 0;
    for (const canvas_call& call : drawings[i]) {
      if (call.operation == "circle") circles.push_back(call);
      points += call.operation == "point" ? 1 : 0;
      labels += call.operation == "text" ? 1 : 0;
    }
    ASSERT_EQ(circles.size(), 6u);  // three control points, three path positions
    EXPECT_EQ(circles[1], point_1[i]);
    EXPECT_EQ(points, 1u);
    EXPECT_EQ(labels, 3u);
  }
}

TEST(ShowSpline, TargetPathInYellowWidensTheWindow) {
  // The target reaches x = 140: the window is x -20..160 and y -20..20, so
  // dx = 639 / 180 = 3.55 and dy = 479 / 40 = 11.975.
  const std::vector<point> control{{0, 0, 0}, {100, 0, 0}};
  const std::vector<point> position{{0, 0, 0}, {100, 0, 0}};
  const std::vector<point> target{{140, 0, 0}};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, position, target);
  const std::vector<canvas_call> expected{
      circle_at(71, 239, 2, blue),     // (0, 0): 20 dx = 71.0, 20 dy = 239.5
      circle_at(426, 239, 2, blue),    // (100, 0): 426.0
      point_at(71, 239, blue),         // control point 0 is marked twice
      circle_at(71, 239, 1, white),    // the path
      circle_at(426, 239, 1, white),   // its last position
      circle_at(568, 239, 1, yellow),  // (140, 0): 568.0
      label_at(74, 242, "0"),          // the labels come last
      label_at(429, 242, "1"),         // of both control points
      wait_call,                       // the picture is up
  };
  EXPECT_EQ(screen.calls, expected);
}

TEST(ShowSpline, KeyedControlPointsGetAMagentaRing) {
  const std::vector<point> control{{0, 0, 0}, {100, 10, 0}, {30, 7, 0}};
  const std::vector<std::size_t> keyed{0, 2};
  recording_screen screen;
  show_spline(screen, view_plane::xy, control, {}, {}, keyed);
  const std::vector<canvas_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 5u);
  // The rings stand where the keyed points' own circles do, two pixels wider.
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    const canvas_call& own = circles[keyed[k]];
    EXPECT_EQ(circles[3 + k],
              circle_at(own.arguments[0], own.arguments[1], 4, palette_colour::magenta));
  }
}
