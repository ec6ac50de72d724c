/*
 * Checks plan_frames and frame_name together over a table of runs. Each row is planned once, then
 * the first and the last frame are named from that same plan, which covers both the padding of low
 * numbers and the full width.
 */
#include "script/frame_name.h"

#include <gtest/gtest.h>

namespace {

// The names are without extension. num_positions is one more than num_frames in the closed rows,
// and it is this count that sets the width.
struct naming_row {
  const char* template_file;
  const char* base_name_override;
  int num_frames;
  bool closed;
  int num_positions;
  const char* first;
  const char* last;
};

}  // namespace

TEST(FrameName, NamesFirstAndLastFrameOfEachRun) {
  // D:SCENE has no separator, so the drive letter counts in the file part and D:SCE is left. Three
  // two-byte letters make 6 bytes against a room of 5, so the cut falls back to 4. The four-byte
  // character before x meets a room of 3, so nothing of the file part stays and the name is the
  // directory and the number alone.
  const naming_row rows[] = {
      {"SCENE.POV", "", 100, false, 100, "SCENE001", "SCENE100"},
      {"SCENES.POV", "", 100, false, 100, "SCENE001", "SCENE100"},
      {"FLIGHT.POV", "", 100, false, 100, "FLIGH001", "FLIGH100"},
      {"D:\\POV\\FLIGHT.POV", "", 100, false, 100, "D:\\POV\\FLIGH001", "D:\\POV\\FLIGH100"},
      {"SCENE.POV", "OUT", 9, true, 10, "OUT01", "OUT09"},
      {"SCENE.POV", "", 5, false, 5, "SCENE1", "SCENE5"},
      {"D:SCENE.POV", "", 100, false, 100, "D:SCE001", "D:SCE100"},
      {"..\\SCENE.POV", "", 100, false, 100, "..\\SCENE001", "..\\SCENE100"},
      {"../SCENE.POV", "", 100, false, 100, "../SCENE001", "../SCENE100"},
      {"./scene.pov", "", 100, false, 100, "./scene001", "./scene100"},
      {"v1.2/scene.pov", "", 100, false, 100, "v1.2/scene001", "v1.2/scene100"},
      {"scenes/intro.pov", "", 100, false, 100, "scenes/intro001", "scenes/intro100"},
      {"long/directory.d/x.pov", "", 3, false, 3, "long/directory.d/x1", "long/directory.d/x3"},
      {"SCENE.POV", "./out/fly", 12, false, 12, "./out/fly01", "./out/fly12"},
      // -f9 on a closed path: 10 positions, so the numbers have two digits.
      {"SCENE.POV", "", 9, true, 10, "SCENE01", "SCENE09"},
      {"SCENE.POV", "", 9, false, 9, "SCENE1", "SCENE9"},
      // The 8-byte file part is never cut inside a UTF-8 sequence.
      {"\xc3\xa9\xc3\xa9\xc3\xa9.pov", "", 100, false, 100,
       "\xc3\xa9\xc3\xa9"
       "001",
       "\xc3\xa9\xc3\xa9"
       "100"},
      {"a\xe2\x82\xac.pov", "", 1000, false, 1000,
       "a\xe2\x82\xac"
       "0001",
       "a\xe2\x82\xac"
       "1000"},
      {"ab\xe2\x82\xac.pov", "", 10000, false, 10000, "ab00001", "ab10000"},
      {"d\xc3\xa9/\xf0\x9f\x98\x80x.pov", "", 10000, false, 10000, "d\xc3\xa9/00001",
       "d\xc3\xa9/10000"},
      {"NODOT", "", 99, true, 100, "NODOT001", "NODOT099"},
      {"ABCDEFGHIJ.POV", "", 10000, false, 10000, "ABC00001", "ABC10000"},
      {"SCENE.POV", "", 32767, true, 32768, "SCE00001", "SCE32767"},
      {"a/b\\SCENEFILE", "", 1, false, 1, "a/b\\SCENEFI1", "a/b\\SCENEFI1"},
  };
  for (const naming_row& r : rows) {
    SCOPED_TRACE(std::string(r.template_file) + " override " + r.base_name_override);
    frame_plan plan = plan_frames(r.num_frames, r.closed, r.template_file, r.base_name_override);
    EXPECT_EQ(plan.frames, r.num_frames);
    EXPECT_EQ(plan.num_positions, r.num_positions);
    EXPECT_EQ(frame_name(plan.base, 1), r.first);
    // With 99 frames on a closed path this is NODOT099: three digits, though no frame is numbered
    // 100.
    EXPECT_EQ(frame_name(plan.base, plan.frames), r.last);
  }
}
