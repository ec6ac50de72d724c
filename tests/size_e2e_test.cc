// Large inputs end to end: the largest run the command line allows (32767
// control points and 32767 frames, on an open and on a closed path), and lines
// of megabytes in the point file and the template.

#include "tests/e2e_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int most = 32767;

// Control point i, in integer coordinates so that each prints as it is written.
int coordinate(int i, int axis) {
  const int values[] = {(i * 7) % 101 - 50, i % 13, i / 10};
  return values[axis];
}

std::string point_line(int i) {
  return std::to_string(coordinate(i, 0)) + " " + std::to_string(coordinate(i, 1)) + " " +
         std::to_string(coordinate(i, 2)) + "\n";
}

// The vector of control point i as a frame script writes it.
std::string point_vector(int i) {
  return "<" + std::to_string(coordinate(i, 0)) + ", " + std::to_string(coordinate(i, 1)) + ", " +
         std::to_string(coordinate(i, 2)) + ">";
}

}  // namespace

TEST(Size, TheLargestRunWritesEveryFrame) {
  struct row {
    const char* what;
    bool closed;
    std::string last_frame_text;  // what the last frame holds
  };
  // The open path's last frame stands on the last control point; the closed
  // path's last position, back at the start, only closes the loop.
  const row rows[] = {
      {"open path", false, "camera { location " + point_vector(most - 1) + " look_at <"},
      {"closed path", true, "camera { location <"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    std::string points;
    for (int i = 0; i < most - 1; ++i) points += point_line(i);
    points += point_line(r.closed ? 0 : most - 1);
    write_file(dir / "big.3D", points);
    write_file(dir / "s.pov", "camera { location <0, 0, 0> look_at <0, 0, 1> }\n");

    run_result run = run_travoy(dir.path, {"big", "s.pov", "-f" + std::to_string(most)});
    ASSERT_EQ(run.exit_status, 0) << run.out.substr(0, 300);
    std::string progress_end = "32767\n";
    EXPECT_TRUE(run.out.ends_with(progress_end));
    EXPECT_EQ(r.closed, run.out.find("Closed path detected") != std::string::npos);

    EXPECT_EQ(list_dir(dir.path).size(), static_cast<std::size_t>(most) + 2);
    EXPECT_TRUE(read_file(dir / "s00001.POV")
                    .starts_with("camera { location " + point_vector(0) + " look_at <"));
    std::string last = read_file(dir / "s32767.POV");
    EXPECT_TRUE(last.starts_with(r.last_frame_text)) << last;
    EXPECT_TRUE(last.ends_with(" }\n\n")) << last;
  }
}

TEST(Size, LinesOfMegabytesAreReadWhole) {
  scratch_dir dir;
  const std::string mesh_line = "// " + std::string(4 << 20, 'm') + "\n";
  const std::string scene =
      "camera {\n  location <0, 0, 0>\n  look_at <0, 0, 1>\n}\n" + mesh_line + "sphere { 0, 1 }\n";
  // A long comment, and a first point whose coordinates stand far apart.
  const std::string points = "#" + std::string(4 << 20, 'c') + "\n1" + std::string(1 << 20, ' ') +
                             "2" + std::string(1 << 20, '\t') + "3\n4 5 6\n7 8 9\n10 11 12\n";
  write_file(dir / "long.3D", points);
  write_file(dir / "long.pov", scene);

  run_result run = run_travoy(dir.path, {"long", "long.pov", "-f3"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"long.3D", "long.pov", "long1.POV",
                                                          "long2.POV", "long3.POV"}));
  const std::string tail = ">\n}\n" + mesh_line + "sphere { 0, 1 }\n\n";
  for (const char* frame : {"long1.POV", "long2.POV", "long3.POV"}) {
    SCOPED_TRACE(frame);
    std::string text = read_file(dir / frame);
    EXPECT_TRUE(text.starts_with("camera {\n  location <")) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with(tail));
    EXPECT_LT(text.size(), tail.size() + 100);  // nothing but the two vectors besides
  }
  EXPECT_TRUE(read_file(dir / "long1.POV").starts_with("camera {\n  location <1, 2, 3>\n"));
}
