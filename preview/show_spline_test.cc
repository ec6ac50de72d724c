#include "preview/show_spline.h"

#include "preview/recording_screen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The calls that put something on the screen or end the picture, without the
// start-up and the size queries.
std::vector<graphics_call> drawing(const recording_screen& screen) {
  std::vector<graphics_call> kept;
  for (const graphics_call& call : screen.calls) {
    if (call.operation == "setcolor" || call.operation == "circle" ||
        call.operation == "outtextxy" || call.operation == "getch" ||
        call.operation == "restorecrtmode" || call.operation == "closegraph") {
      kept.push_back(call);
    }
  }
  return kept;
}

std::vector<graphics_call> calls_named(const recording_screen& screen, const std::string& name) {
  std::vector<graphics_call> kept;
  for (const graphics_call& call : screen.calls) {
    if (call.operation == name) kept.push_back(call);
  }
  return kept;
}

graphics_call circle_at(int x, int y, int radius) { return {"circle", {x, y, radius}, ""}; }
graphics_call label_at(int x, int y, const std::string& text) {
  return {"outtextxy", {x, y}, text};
}
graphics_call colour(int index) { return {"setcolor", {index}, ""}; }

}  // namespace

TEST(SetGraph, ReportsEachStartUpOutcome) {
  struct row {
    const char* name;
    int register_result;
    int start_up_result;
    int adapter;
    int expected;
    std::vector<std::string> operations;
  };
  const row rows[] = {
      {"VGA", 0, graphics_ok, vga_adapter, 1, {"registerbgidriver", "initgraph", "graphresult"}},
      {"EGA", 0, graphics_ok, ega_adapter, 1, {"registerbgidriver", "initgraph", "graphresult"}},
      {"other adapter",
       0,
       graphics_ok,
       1,
       0,
       {"registerbgidriver", "initgraph", "graphresult", "closegraph"}},
      {"driver not registered", -4, graphics_ok, vga_adapter, 0, {"registerbgidriver"}},
      {"start-up error",
       0,
       graphics_not_detected,
       vga_adapter,
       -1,
       {"registerbgidriver", "initgraph", "graphresult"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recording_screen screen;
    screen.register_result = r.register_result;
    screen.start_up_result = r.start_up_result;
    screen.found_adapter = r.adapter;
    EXPECT_EQ(set_graph(screen), r.expected);
    std::vector<std::string> operations;
    for (const graphics_call& call : screen.calls) operations.push_back(call.operation);
    EXPECT_EQ(operations, r.operations);
    if (operations.size() > 1) {
      // Detection is asked for, with the current directory for driver files.
      EXPECT_EQ(screen.calls[1], (graphics_call{"initgraph", {detect_adapter, 0}, ""}));
    }
  }
}

TEST(ShowSpline, DrawsNothingAndWaitsForNoKeyWhenStartUpFails) {
  const std::vector<point> control{{0, 0, 0}, {10, 10, 10}};
  struct row {
    const char* name;
    int register_result;
    int start_up_result;
    int adapter;
  };
  const row rows[] = {
      {"driver not registered", -1, graphics_ok, vga_adapter},
      {"start-up error", 0, graphics_not_detected, vga_adapter},
      {"other adapter", 0, graphics_ok, 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recording_screen screen;
    screen.register_result = r.register_result;
    screen.start_up_result = r.start_up_result;
    screen.found_adapter = r.adapter;
    show_spline(screen, 1, control, control);
    EXPECT_TRUE(calls_named(screen, "getmaxx").empty());
    EXPECT_TRUE(calls_named(screen, "setcolor").empty());
    EXPECT_TRUE(calls_named(screen, "getch").empty());
    EXPECT_TRUE(calls_named(screen, "restorecrtmode").empty());
  }
}

TEST(ShowSpline, DrawsControlPointsPathAndLabelsThenWaitsAndRestoresTextMode) {
  // The last position widens the box beyond the control points to x 0..105,
  // y 0..12, so with the 20-unit margins the window is 145 x 52 units:
  // dx = 639 / 145 = 4.4069, dy = 479 / 52 = 9.2115, each pixel truncated.
  const std::vector<point> control{{0, 0, 0}, {100, 10, 0}, {30, 7, 0}};
  const std::vector<point> position{{0, 0, 0}, {65, 5, 0}, {105, 12, 0}};
  recording_screen screen;
  show_spline(screen, 1, position, control);
  const std::vector<graphics_call> expected{
      colour(1),
      circle_at(88, 184, 2),   // (0, 0): 20 dx = 88.14, 20 dy = 184.23
      circle_at(528, 276, 2),  // (100, 10): 528.83, 276.35
      circle_at(220, 248, 2),  // (30, 7): 220.34, 248.71
      circle_at(88, 184, 0),   // control point 0 is marked twice
      colour(15),
      circle_at(88, 184, 1),
      circle_at(374, 230, 1),  // (65, 5): 374.59, 230.29
      circle_at(550, 294, 1),  // (105, 12): 550.86, 294.77
      colour(2),
      label_at(91, 187, "0"),  // 3 pixels right and down, truncated after adding
      label_at(531, 279, "1"),
      label_at(223, 251, "2"),
      {"getch", {}, ""},
      {"restorecrtmode", {}, ""},
  };
  EXPECT_EQ(drawing(screen), expected);
}

TEST(ShowSpline, EachViewPutsItsOwnCoordinatesAcrossAndDown) {
  // The box is x 0..100, y 0..200, z 0..400; the third control point shows
  // which coordinate each view uses in which direction.
  const std::vector<point> control{{0, 0, 0}, {100, 200, 400}, {30, 50, 300}};
  struct row {
    int view;
    int column;  // of the third control point
    int row;
  };
  const row rows[] = {
      {1, 228, 139},  // x across: 50 * 639/140; y down: 70 * 479/240
      {2, 228, 348},  // x across; z down: 320 * 479/440
      {3, 464, 139},  // z across: 320 * 639/440; y down
  };
  for (const row& r : rows) {
    SCOPED_TRACE("view " + std::to_string(r.view));
    recording_screen screen;
    show_spline(screen, r.view, {}, control);
    const std::vector<graphics_call> circles = calls_named(screen, "circle");
    ASSERT_EQ(circles.size(), 4u);
    EXPECT_EQ(circles[2], circle_at(r.column, r.row, 2));
  }
}

TEST(ShowSpline, PointsSharingTheHorizontalCoordinateStandOnTheMiddleColumn) {
  // All x = 5 gives a window 40 units wide: column 20 * 639/40 = 319.5.
  const std::vector<point> control{{5, 0, 0}, {5, 10, 0}, {5, 3, 0}};
  const std::vector<point> position{{5, 1, 0}, {5, 9, 0}};
  recording_screen screen;
  show_spline(screen, 1, position, control);
  const std::vector<graphics_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 6u);
  for (const graphics_call& c : circles) {
    SCOPED_TRACE(testing::PrintToString(c));
    EXPECT_EQ(c.arguments[0], 319);
  }
}

TEST(ShowSpline, LabelsEveryControlPointCountingFromZero) {
  // Twelve points, as from a closed path of eleven with its extra point: the
  // extra point is circled and labelled too, with the highest index.
  std::vector<point> control;
  for (int i = 0; i < 12; ++i) control.push_back({i * 10.0, (i % 3) * 7.0, 0});
  recording_screen screen;
  show_spline(screen, 1, {}, control);
  const std::vector<graphics_call> labels = calls_named(screen, "outtextxy");
  ASSERT_EQ(labels.size(), 12u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].text, std::to_string(i));
  }
  // Radius 2 at all twelve, then radius 0 at the first only.
  const std::vector<graphics_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 13u);
  EXPECT_EQ(circles[12].arguments,
            (std::vector<int>{circles[0].arguments[0], circles[0].arguments[1], 0}));
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(circles[i].arguments[2], 2);
}

TEST(ShowSpline, TheBoxStartsAtPlusMinus1215752191) {
  // Every x lies below -1215752191, so the largest x stays at that value and
  // the window runs from -2e9 - 20 to -1215752171: -1.5e9 falls on column
  // 500000020 * 639 / 784247849 = 407.4 (it would be 638 if the box had
  // started lower). Every y lies above +1215752191, so the smallest y stays
  // there: 2e9 falls on row 784247829 * 479 / 1784247849 = 210.5.
  const std::vector<point> control{{-2e9, 3e9, 0}, {-1.5e9, 2e9, 0}};
  recording_screen screen;
  show_spline(screen, 1, {}, control);
  const std::vector<graphics_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[1], circle_at(407, 210, 2));
}

TEST(ShowSpline, APointWhosePixelIsNotANumberIsNotDrawnOnScreen) {
  // From -1e308 to 1e308 the window is wider than the largest double, so dx is
  // 0 and the far point's column is infinity * 0: it goes off screen instead of
  // to an arbitrary pixel. The near point's column is 0 * 0.
  const std::vector<point> control{{-1e308, 0, 0}, {1e308, 10, 0}};
  recording_screen screen;
  show_spline(screen, 1, {}, control);
  const std::vector<graphics_call> circles = calls_named(screen, "circle");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].arguments[0], 0);
  EXPECT_LT(circles[1].arguments[0], 0);
}

TEST(ShowSpline, DrawsThePictureAgainAtTheNewSizeEachTimeTheScreenChanged) {
  // The window is 145 x 52 units, as above; control point 1 (100, 10) stands
  // 120 units right of `left` and 30 below `top` at every size.
  const std::vector<point> control{{0, 0, 0}, {100, 10, 0}, {30, 7, 0}};
  const std::vector<point> position{{0, 0, 0}, {65, 5, 0}, {105, 12, 0}};
  recording_screen screen;
  screen.keys = {screen_changed, screen_changed, 'q'};
  screen.sizes_after_change = {{159, 95}, {199, 119}};
  show_spline(screen, 1, position, control);

  const graphics_call point_1[] = {
      circle_at(528, 276, 2),  // 639 x 479: 120 * 639/145 = 528.8, 30 * 479/52 = 276.3
      circle_at(131, 54, 2),   // 159 x 95: 131.6, 54.8
      circle_at(164, 68, 2),   // 199 x 119: 164.7, 68.7
  };
  // One drawing per wait: the calls up to each getch.
  std::vector<std::vector<graphics_call>> drawings(1);
  for (const graphics_call& call : screen.calls) {
    if (call.operation == "getch") {
      drawings.emplace_back();
    } else {
      drawings.back().push_back(call);
    }
  }
  ASSERT_EQ(drawings.size(), 4u);
  EXPECT_EQ(drawings.back(), (std::vector<graphics_call>{{"restorecrtmode", {}, ""}}));
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("drawing " + std::to_string(i));
    std::vector<graphics_call> circles;
    std::size_t labels = 0;
    for (const graphics_call& call : drawings[i]) {
      if (call.operation == "circle") circles.push_back(call);
      labels += call.operation == "outtextxy" ? 1 : 0;
    }
    ASSERT_EQ(circles.size(), 7u);  // three rings, the centre of point 0, three path dots
    EXPECT_EQ(circles[1], point_1[i]);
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
  show_spline(screen, 1, position, control, target);
  const std::vector<graphics_call> expected{
      colour(1),
      circle_at(71, 239, 2),  // (0, 0): 20 dx = 71.0, 20 dy = 239.5
      circle_at(426, 239, 2),  // (100, 0): 426.0
      circle_at(71, 239, 0),
      colour(15),
      circle_at(71, 239, 1),
      circle_at(426, 239, 1),
      colour(14),
      circle_at(568, 239, 1),  // (140, 0): 568.0
      colour(2),
      label_at(74, 242, "0"),
      label_at(429, 242, "1"),
      {"getch", {}, ""},
      {"restorecrtmode", {}, ""},
  };
  EXPECT_EQ(drawing(screen), expected);
}
