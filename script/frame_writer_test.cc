/*
 * Writes frame scripts into scratch directories and compares the files, the directory listing and
 * the console text with written-out values. The write_frames helper goes through the same steps as
 * a run, from cutting the template to writing the frames, and hands back the first failure. The
 * last test stays in memory and joins the parts of the lens functions itself.
 */
#include "script/frame_writer.h"

#include "script/frame_name.h"
#include "tests/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Nothing but " }" follows the look_at's '>', so no final line break is added, and frame() below
// can give the exact file content.
constexpr std::string_view one_line_template = "camera { location <0,0,0> look_at <0,0,0> }";

// Writes the frame scripts of the one-line template in `dir` (frames named
// T1.POV ...) as a run does: the template cut, the cameras by the default rules
// (or with a fixed look_at), then the frames.
struct run {
  // Empty when every frame was written.
  status result;
  std::string console_text;
};

run write_frames(const scratch_dir& dir, const std::vector<point>& position, bool closed = false,
                 const std::vector<point>& control = {}, std::string fixed_look_at_text = "",
                 std::string_view text = one_line_template) {
  // A closed path's last position only closes the loop.
  const int frames = static_cast<int>(position.size()) - (closed ? 1 : 0);
  // The job keeps a reference to the names, so they need a variable that lives as long as the job.
  const file_names names(plan_frames(frames, closed, (dir.path / "T.POV").string(), ""));
  const frame_job job{names, std::move(fixed_look_at_text)};
  run_path path;
  path.camera.position = position;
  path.camera.closed = closed;
  path.camera.control_points = control;
  std::ostringstream captured;
  console out{captured};
  // Must live until the frames are written: for a template with carriage returns the pieces point
  // into this string.
  std::string storage;
  template_pieces pieces;
  std::vector<frame_camera> cameras;
  template_cut cut = cut_template(text, storage);
  status result;
  if (cut.pieces) {
    pieces = *cut.pieces;
  } else {
    result = cut.pieces.error();
  }
  // Each later step runs only while no failure is set, so the first one is reported. A template
  // that cannot be cut never reaches the frame writer, which is what keeps the console text empty
  // in that case.
  if (!result) {
    auto made = cameras_of_run(path, frames, {!job.fixed_look_at_text.empty(), 0.0, false});
    if (made) cameras = *made;
    if (!made) result = made.error();
  }
  if (!result) result = write_frame_scripts(job, pieces, cameras, {}, out);
  return {result, captured.str()};
}

std::string frame(const char* location, const char* look_at) {
  return std::string("camera { location <") + location + "> look_at <" + look_at + "> }";
}

}  // namespace

TEST(WriteFrameScripts, WritesEachFrameAsTheTemplateWithBothVectorsReplaced) {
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
    // The first frame looks at the second position. The keywords come out in lower case because
    // the span replaced starts at the keyword, not at the vector. The second line break at the end
    // is the one added after a template that has a line break behind its look_at.
    EXPECT_EQ(read_file(dir.path / "T1.POV"),
              "// lines\ncamera {\n  location <1.5, 2, -9.25> // up\n"
              "  look_at <0.333333333333333, 1e-05, -0>\n}\n// end\n\n");
    // With no next position, the last frame repeats the last step. In x that step is 1/3 - 1.5 =
    // -1.1667, so it looks at 1/3 - 1.1667 = -0.8333; in z it is 0 + 9.25 = 9.25.
    EXPECT_EQ(read_file(dir.path / "T2.POV"),
              "// lines\ncamera {\n  location <0.333333333333333, 1e-05, -0> // up\n"
              "  look_at <-0.833333333333333, -1.99998, 9.25>\n}\n// end\n\n");
    EXPECT_EQ(done.console_text, "Generating frame #1\b2\n");
  }
}

TEST(WriteFrameScripts, UsesTheLookAtTextAsTyped) {
  scratch_dir dir;
  // The uneven blanks are deliberate: the text must reach the script as it is, not read as numbers
  // and written again.
  run done = write_frames(dir, {{0, 0, 0}, {1, 0, 0}}, false, {}, "100,50, 25");
  ASSERT_EQ(done.result, std::nullopt);
  EXPECT_EQ(read_file(dir.path / "T1.POV"), frame("0, 0, 0", "100,50, 25"));
  EXPECT_EQ(read_file(dir.path / "T2.POV"), frame("1, 0, 0", "100,50, 25"));

  struct row {
    const char* name;
    std::vector<point> position;
    bool closed;
    const char* fixed_look_at_text;
  };
  const row rows[] = {
      {"-l in place of the next position and the last step",
       {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       "7,8,9"},
      {"-l on a closed path that holds still",
       {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}},
       true,
       " -1 , 0,1e3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir rows_dir;
    run fixed = write_frames(rows_dir, r.position, r.closed, {}, r.fixed_look_at_text);
    ASSERT_EQ(fixed.result, std::nullopt);
    // The second row has five positions on a closed path and so four frames.
    const std::size_t frames = r.position.size() - (r.closed ? 1 : 0);
    ASSERT_EQ(list_dir(rows_dir.path).size(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
      // Built without padding, which fits because the rows have fewer than ten positions and so
      // one-digit names.
      std::string name = std::to_string(i + 1);
      name.insert(0, 1, 'T');
      name += ".POV";
      std::string text = read_file(rows_dir.path / name);
      std::string look_at("look_at <");
      look_at += r.fixed_look_at_text;
      look_at += "> }";
      EXPECT_NE(text.find(look_at), std::string::npos) << "frame " << i + 1 << ": " << text;
    }
  }
}

TEST(WriteFrameScripts, BacksOverEveryDigitOfTheFrameNumber) {
  scratch_dir dir;
  std::vector<point> position(12, {0, 0, 0});
  for (std::size_t i = 0; i < position.size(); ++i) position[i].x = static_cast<double>(i);
  run done = write_frames(dir, position);
  ASSERT_EQ(done.result, std::nullopt);
  // One backspace takes back each digit on show: a single one before 10, which replaces the 9, and
  // two before 11 and 12. The console numbers are not padded, though twelve positions give the
  // file names two digits.
  EXPECT_EQ(done.console_text, "Generating frame #1\b2\b3\b4\b5\b6\b7\b8\b9\b10\b\b11\b\b12\n");
  EXPECT_EQ(read_file(dir.path / "T01.POV"), frame("0, 0, 0", "1, 0, 0"));
  EXPECT_EQ(read_file(dir.path / "T12.POV"), frame("11, 0, 0", "12, 0, 0"));
}

TEST(WriteFrameScripts, StopsAtAFrameThatCannotBeWrittenAndKeepsTheFramesBefore) {
  scratch_dir dir;
  // A directory of that name stands in the way of the third file. It also explains why T3.POV is
  // still listed below, while T4.POV must be missing.
  fs::create_directory(dir.path / "T3.POV");
  run done = write_frames(dir, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  ASSERT_TRUE(done.result.has_value());
  EXPECT_EQ(message_text(*done.result),
            "\nERROR: Cannot write file: " + (dir.path / "T3.POV").string() + "\n");
  EXPECT_EQ(done.console_text, "Generating frame #1\b2\b3");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T1.POV", "T2.POV", "T3.POV"}));
  EXPECT_EQ(read_file(dir.path / "T2.POV"), frame("1, 0, 0", "2, 0, 0"));
}

TEST(WriteFrameScripts, ReportsTheScanFailureBeforeWritingAnything) {
  scratch_dir dir;
  // Both vectors are present, so the missing camera keyword is the only thing that can stop this
  // run.
  run done = write_frames(dir, {{0, 0, 0}}, false, {}, "",
                          "// no cam\nlocation <1,2,3>\nlook_at <4,5,6>\n");
  ASSERT_TRUE(done.result.has_value());
  EXPECT_EQ(message_text(*done.result), "\nERROR: No camera section.\n\n");
  EXPECT_EQ(done.console_text, "");
  EXPECT_TRUE(list_dir(dir.path).empty());
}

TEST(LensParts, ReplaceTheTemplatesOwnOrGoInFrontOfTheLookAt) {
  struct row {
    const char* name;
    const char* text;
    const char* angle;        // "" not set
    const char* focal_point;  // "" not set
    const char* expected;
  };
  const row rows[] = {
      {"nothing set", "camera { angle 30 location <0,0,0> look_at <0,0,1> }", "", "",
       "camera { angle 30 L look_at <0,0,1> }"},
      {"in place, before and after the vectors",
       "camera { angle 30 location <0,0,0> look_at <0,0,1> focal_point <0,0,9> }", "41.5",
       "<1, 2, 3>", "camera { angle 41.5 L S look_at <0,0,1> focal_point <1, 2, 3> }"},
      {"between the vectors", "camera { location <0,0,0> angle 30 look_at <0,0,1> }", "50", "",
       "camera { L angle 50 S look_at <0,0,1> }"},
      {"in front of the look_at", "camera { location <0,0,0> look_at <0,0,1> }", "50", "<4, 5, 6>",
       "camera { L angle 50 focal_point <4, 5, 6> S look_at <0,0,1> }"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string storage;
    const template_cut cut = cut_template(r.text, storage);
    ASSERT_TRUE(cut.pieces);
    std::string focal_section;
    std::string inserted;
    // The parts point into focal_section and inserted, so both strings have to stay alive and
    // unchanged until the text is joined.
    const lens_parts lens =
        place_lens(cut.pieces->lens, r.angle, r.focal_point, focal_section, inserted);
    std::vector<std::string_view> parts;
    // "S " stands for a sky with its own trailing blank, as the writer makes it. It is left out
    // when no lens is set, so that the row can be compared with script_parts given an empty sky.
    lens_script_parts(*cut.pieces, "L", *r.angle || *r.focal_point ? "S " : "", "look_at <0,0,1>",
                      lens, parts);
    std::string text;
    // Empty parts add nothing, so the number of parts, which varies with the replacements made,
    // does not matter here.
    for (std::string_view part : parts) text += part;
    EXPECT_EQ(text, r.expected);
    if (*r.angle || *r.focal_point) continue;
    // Nothing set: the text of script_parts.
    std::string plain;
    for (std::string_view part : script_parts(*cut.pieces, "L", "", "look_at <0,0,1>")) {
      plain += part;
    }
    EXPECT_EQ(text, plain);
  }
}
