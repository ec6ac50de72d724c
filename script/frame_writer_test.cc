#include "script/frame_writer.h"

#include "tests/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view one_line_template = "camera { location <0,0,0> look_at <0,0,0> }";

// Runs make_frame_scripts on the one-line template in `dir` (frames named T1.POV ...).
struct run {
  status result;
  std::string console_text;
};

run write_frames(const scratch_dir& dir, const std::vector<point>& position, bool closed = false,
                 const std::vector<point>& control = {}, std::string static_look_at = "",
                 std::string_view text = one_line_template) {
  frame_job job;
  job.template_text = text;
  job.template_file = (dir.path / "T.POV").string();
  job.static_look_at = std::move(static_look_at);
  job.point_file = "path.3d";
  job.position = position;
  job.control_points = control;
  job.closed = closed;
  std::ostringstream captured;
  console out{captured};
  status result = make_frame_scripts(job, out);
  return {result, captured.str()};
}

std::string frame(const char* location, const char* look_at) {
  return std::string("camera { location <") + location + "> look_at <" + look_at + "> }";
}

}  // namespace

TEST(DoScript, LooksAheadAlongThePathAndPastPointsWhereItHoldsStill) {
  struct row {
    const char* name;
    std::vector<point> position;
    bool closed;
    std::vector<point> control;
    std::vector<const char*> look_at;  // of frames 1, 2, ...
    const char* static_look_at = "";   // the -l text
  };
  std::vector<point> still_then_away(1, {-1, 0, 0});
  still_then_away.insert(still_then_away.end(), 130, {0, 0, 0});
  still_then_away.push_back({5, 0, 0});
  std::vector<point> away_then_still(1, {5, 0, 0});
  away_then_still.insert(away_then_still.end(), 130, {0, 0, 0});

  const row rows[] = {
      {"next position, last step repeated",
       {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       {},
       {"1, 0, 0", "3, 0, 0", "5, 0, 0"}},
      {"next position in three dimensions, uneven steps",
       {{1, 2, 3}, {2, 4, 3}, {2, 5, 7}, {0, 5, 8}},
       false,
       {},
       {"2, 4, 3", "2, 5, 7", "0, 5, 8", "-2, 5, 9"}},
      {"two frames: the last continues the only step",
       {{1, 1, 1}, {2, 3, 5}},
       false,
       {},
       {"2, 3, 5", "3, 5, 9"}},
      {"closed path: the closing position is not a frame",
       {{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}, {0, 0, 0}},
       true,
       {},
       {"1, 0, 0", "2, 0.5, 0", "3, 1, 0"}},
      {"one frame looks along the last two control points",
       {{1, 1, 1}},
       false,
       {{0, 0, 0}, {5, 5, 5}, {7, 5, 4.5}},
       {"3, 1, 0.5"}},
      {"one frame of a closed path",
       {{1, 1, 1}, {1, 1, 1}},
       true,
       {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {1, 1, 1}},
       {"1, -1, 1"}},
      {"repeated start: the first position that moved",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
       false,
       {},
       {"1, 0, 0", "1, 0, 0", "1, 0, 0", "2, 0, 0"}},
      {"repeated start: the first later position far enough, not a later one",
       {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       {},
       {"1, 0, 0", "1, 0, 0", "3, 0, 0", "5, 0, 0"}},
      {"still in the middle: a later position before an earlier one",
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}},
       false,
       {},
       {"2, 0, 0", "2, 3, 0", "2, 3, 0", "2, 3, 0", "2, 6, 0"}},
      {"repeated end: the last move continued",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}},
       false,
       {},
       {"1, 0, 0", "2, 0, 0", "3, 0, 0", "3, 0, 0", "3, 0, 0"}},
      {"repeated end in three dimensions: the latest move far enough",
       {{0, 0, 0}, {1, 1, 0}, {1, 2, 2}, {1, 2, 2}, {1, 2, 2}},
       false,
       {},
       {"1, 1, 0", "1, 2, 2", "1, 3, 4", "1, 3, 4", "1, 3, 4"}},
      {"closer than 1e-5 is too close",
       {{0, 0, 0}, {0.000004, 0, 0}, {0.5, 0, 0}},
       false,
       {},
       {"0.5, 0, 0", "0.5, 0, 0", "0.999996, 0, 0"}},
      {"exactly 1e-5 is far enough",
       {{0, 0, 0}, {0.00001, 0, 0}, {1, 0, 0}},
       false,
       {},
       {"1e-05, 0, 0", "1, 0, 0", "1.99999, 0, 0"}},
      {"a later position exactly 1e-5 away is far enough",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0.00001}, {1, 0, 0}},
       false,
       {},
       {"0, 0, 1e-05", "0, 0, 1e-05", "1, 0, 0", "2, 0, -1e-05"}},
      {"far enough by y and z together",
       {{0, 0, 0}, {0, 0.000006, 0.000009}, {1, 1, 1}},
       false,
       {},
       {"0, 6e-06, 9e-06", "1, 1, 1", "2, 1.999994, 1.999991"}},
      {"-l in place of the next position and the last step",
       {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       {},
       {"7,8,9", "7,8,9", "7,8,9"},
       "7,8,9"},
      {"-l on a closed path that holds still",
       {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}},
       true,
       {},
       {" -1 , 0,1e3", " -1 , 0,1e3", " -1 , 0,1e3", " -1 , 0,1e3"},
       " -1 , 0,1e3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    run done = write_frames(dir, r.position, r.closed, r.control, r.static_look_at);
    ASSERT_EQ(done.result, std::nullopt);
    ASSERT_EQ(list_dir(dir.path).size(), r.look_at.size());
    for (std::size_t i = 0; i < r.look_at.size(); ++i) {
      std::string number = std::to_string(i + 1);
      std::string text = read_file(dir.path / ("T" + number + ".POV"));
      EXPECT_NE(text.find(std::string("look_at <") + r.look_at[i] + "> }"), std::string::npos)
          << "frame " << i + 1 << ": " << text;
    }
  }

  // Long stretches where the path holds still, beginning off any boundary.
  struct stretch_row {
    const char* name;
    const std::vector<point>& position;
    std::size_t frame;
    const char* look_at;
  };
  const stretch_row stretches[] = {
      {"before the stretch", still_then_away, 1, "0, 0, 0"},
      {"first frame of the stretch", still_then_away, 2, "5, 0, 0"},
      {"inside the stretch", still_then_away, 70, "5, 0, 0"},
      {"last frame of the stretch", still_then_away, 130, "5, 0, 0"},
      {"after the stretch", still_then_away, 132, "10, 0, 0"},
      {"stretch to the end, first frame of it", away_then_still, 2, "-5, 0, 0"},
      {"stretch to the end, run boundary", away_then_still, 65, "-5, 0, 0"},
      {"stretch to the end, last frame", away_then_still, 131, "-5, 0, 0"},
  };
  for (const stretch_row& r : stretches) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    ASSERT_EQ(write_frames(dir, r.position).result, std::nullopt);
    std::string number = std::to_string(r.frame);
    number.insert(0, 3 - number.size(), '0');
    std::string text = read_file(dir.path / ("T" + number + ".POV"));
    EXPECT_NE(text.find(std::string("look_at <") + r.look_at + "> }"), std::string::npos) << text;
  }
}

TEST(DoScript, WritesEachFrameAsTheTemplateWithBothVectorsReplaced) {
  struct row {
    const char* name;
    std::string text;
  };
  // Every line end is written as a line feed; a line comment ends at any.
  const row rows[] = {
      {"DOS line ends",
       "// lines\r\ncamera {\r\n  LOCATION <0, 2,\r\n -10> // up\r\n  Look_At <0, 1, 0>\r\n}\r\n"
       "// end\r\n"},
      {"old Mac line ends",
       "// lines\rcamera {\r  LOCATION <0, 2,\r -10> // up\r  Look_At <0, 1, 0>\r}\r// end\r"},
      {"all three",
       "// lines\rcamera {\n  LOCATION <0, 2,\r\n -10> // up\r  Look_At <0, 1, 0>\n}\r\n"
       "// end\r"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    run done =
        write_frames(dir, {{1.5, 2, -9.25}, {1.0 / 3.0, 0.00001, -0.0}}, false, {}, "", r.text);
    ASSERT_EQ(done.result, std::nullopt);
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T1.POV", "T2.POV"}));
    EXPECT_EQ(read_file(dir.path / "T1.POV"),
              "// lines\ncamera {\n  location <1.5, 2, -9.25> // up\n"
              "  look_at <0.333333333333333, 1e-05, -0>\n}\n// end\n\n");
    EXPECT_EQ(read_file(dir.path / "T2.POV"),
              "// lines\ncamera {\n  location <0.333333333333333, 1e-05, -0> // up\n"
              "  look_at <-0.833333333333333, -1.99998, 9.25>\n}\n// end\n\n");
    EXPECT_EQ(done.console_text, "Generating frame #1\b2\b\n");
  }
}

TEST(DoScript, UsesTheLookAtTextAsTyped) {
  scratch_dir dir;
  run done = write_frames(dir, {{0, 0, 0}, {1, 0, 0}}, false, {}, "100,50, 25");
  ASSERT_EQ(done.result, std::nullopt);
  EXPECT_EQ(read_file(dir.path / "T1.POV"), frame("0, 0, 0", "100,50, 25"));
  EXPECT_EQ(read_file(dir.path / "T2.POV"), frame("1, 0, 0", "100,50, 25"));
}

TEST(DoScript, BacksOverEveryDigitOfTheFrameNumber) {
  scratch_dir dir;
  std::vector<point> position(12, {0, 0, 0});
  for (std::size_t i = 0; i < position.size(); ++i) position[i].x = static_cast<double>(i);
  run done = write_frames(dir, position);
  ASSERT_EQ(done.result, std::nullopt);
  EXPECT_EQ(done.console_text, "Generating frame #1\b2\b3\b4\b5\b6\b7\b8\b9\b10\b\b11\b\b12\b\b\n");
  EXPECT_EQ(read_file(dir.path / "T01.POV"), frame("0, 0, 0", "1, 0, 0"));
  EXPECT_EQ(read_file(dir.path / "T12.POV"), frame("11, 0, 0", "12, 0, 0"));
}

TEST(DoScript, RefusesAPathItCannotWriteBeforeWritingAnything) {
  const double huge = std::numeric_limits<double>::max();
  const std::string overflow = "\nERROR: Number out of range in point file: path.3d\n";
  const std::string no_length =
      "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n";
  struct row {
    const char* name;
    std::vector<point> position;
    std::vector<point> control;
    bool closed;
    std::string message;
    bool refused_with_static_look_at;  // also with -l, which leaves only the locations
  };
  const row rows[] = {
      {"the last step repeated", {{0, 0, 0}, {1, 0, 0}, {0, huge, 0}}, {}, false, overflow, false},
      {"the direction of the control points",
       {{0, 0, 1}},
       {{0, 0, huge}, {0, 0, -huge}},
       false,
       overflow,
       false},
      {"the last move continued",
       {{0, 0, -huge}, {0, 0, huge}, {0, 0, huge}},
       {},
       false,
       overflow,
       false},
      {"a location",
       {{0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}},
       {},
       false,
       overflow,
       true},
      {"a location that is not a number after a stretch where the path holds still",
       {{0, 0, 0}, {0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}},
       {},
       false,
       overflow,
       true},
      {"a path that is one point", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {}, false, no_length, false},
      {"a closed path that is one point",
       {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
       {},
       true,
       no_length,
       false},
      {"a path shorter than 1e-5",
       {{0, 0, 0}, {0.000004, 0, 0}, {0, 0.000004, 0.000004}},
       {},
       false,
       no_length,
       false},
      {"one frame whose control points are one point",
       {{1, 1, 1}},
       {{1, 1, 1}, {1, 1, 1}},
       false,
       no_length,
       false},
      {"only the middle camera has no position far enough",
       {{0, 0, 0}, {0.000006, 0, 0}, {0.000012, 0, 0}},
       {},
       false,
       no_length,
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    run done = write_frames(dir, r.position, r.closed, r.control);
    EXPECT_EQ(done.result ? message_text(*done.result) : "(written)", r.message);
    EXPECT_EQ(done.console_text, "");
    EXPECT_TRUE(list_dir(dir.path).empty());

    scratch_dir static_dir;
    run fixed = write_frames(static_dir, r.position, r.closed, r.control, "0,0,0");
    EXPECT_EQ(fixed.result.has_value(), r.refused_with_static_look_at);
    EXPECT_EQ(list_dir(static_dir.path).size(),
              r.refused_with_static_look_at ? 0u : r.position.size() - (r.closed ? 1 : 0));
  }
}

TEST(DoScript, StopsAtAFrameThatCannotBeWrittenAndKeepsTheFramesBefore) {
  scratch_dir dir;
  fs::create_directory(dir.path / "T3.POV");
  run done = write_frames(dir, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  ASSERT_TRUE(done.result.has_value());
  EXPECT_EQ(message_text(*done.result),
            "\nERROR: Cannot write file: " + (dir.path / "T3.POV").string() + "\n");
  EXPECT_EQ(done.console_text, "Generating frame #1\b2\b3");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T1.POV", "T2.POV", "T3.POV"}));
  EXPECT_EQ(read_file(dir.path / "T2.POV"), frame("1, 0, 0", "2, 0, 0"));
}

TEST(DoScript, ReportsTheScanFailureBeforeWritingAnything) {
  scratch_dir dir;
  run done = write_frames(dir, {{0, 0, 0}}, false, {}, "",
                          "// no cam\nlocation <1,2,3>\nlook_at <4,5,6>\n");
  ASSERT_TRUE(done.result.has_value());
  EXPECT_EQ(message_text(*done.result), "\nERROR: No camera section.\n\n");
  EXPECT_EQ(done.console_text, "");
  EXPECT_TRUE(list_dir(dir.path).empty());
}
