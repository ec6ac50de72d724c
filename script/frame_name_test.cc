#include "script/frame_name.h"

#include <gtest/gtest.h>

namespace {

struct naming_row {
  const char* template_file;
  const char* base_name_override;
  int num_positions;
  bool closed;
  const char* first;
  const char* last;
};

}  // namespace

TEST(FrameName, NamesFirstAndLastFrameOfEachRun) {
  const naming_row rows[] = {
      {"SCENE.POV", "", 100, false, "SCENE001", "SCENE100"},
      {"SCENES.POV", "", 100, false, "SCENE001", "SCENE100"},
      {"FLIGHT.POV", "", 100, false, "FLIGH001", "FLIGH100"},
      {"D:\\POV\\FLIGHT.POV", "", 100, false, "D:\\POV\\FLIGH001", "D:\\POV\\FLIGH100"},
      {"SCENE.POV", "OUT", 10, true, "OUT01", "OUT09"},
      {"SCENE.POV", "", 5, false, "SCENE1", "SCENE5"},
      {"D:SCENE.POV", "", 100, false, "D:SCE001", "D:SCE100"},
      {"..\\SCENE.POV", "", 100, false, "..\\SCENE001", "..\\SCENE100"},
      {"../SCENE.POV", "", 100, false, "../SCENE001", "../SCENE100"},
      {"./scene.pov", "", 100, false, "./scene001", "./scene100"},
      {"v1.2/scene.pov", "", 100, false, "v1.2/scene001", "v1.2/scene100"},
      {"scenes/intro.pov", "", 100, false, "scenes/intro001", "scenes/intro100"},
      {"long/directory.d/x.pov", "", 3, false, "long/directory.d/x1", "long/directory.d/x3"},
      {"SCENE.POV", "./out/fly", 12, false, "./out/fly01", "./out/fly12"},
      // -f9 on a closed path: 10 positions, so the numbers have two digits.
      {"SCENE.POV", "", 10, true, "SCENE01", "SCENE09"},
      {"SCENE.POV", "", 9, false, "SCENE1", "SCENE9"},
      // The 8-byte file part is never cut inside a UTF-8 sequence.
      {"\xc3\xa9\xc3\xa9\xc3\xa9.pov", "", 100, false,
       "\xc3\xa9\xc3\xa9"
       "001",
       "\xc3\xa9\xc3\xa9"
       "100"},
      {"a\xe2\x82\xac.pov", "", 1000, false,
       "a\xe2\x82\xac"
       "0001",
       "a\xe2\x82\xac"
       "1000"},
      {"ab\xe2\x82\xac.pov", "", 10000, false, "ab00001", "ab10000"},
      {"d\xc3\xa9/\xf0\x9f\x98\x80x.pov", "", 10000, false, "d\xc3\xa9/00001", "d\xc3\xa9/10000"},
      {"NODOT", "", 100, true, "NODOT001", "NODOT099"},
      {"ABCDEFGHIJ.POV", "", 10000, false, "ABC00001", "ABC10000"},
      {"SCENE.POV", "", 32768, true, "SCE00001", "SCE32767"},
      {"a/b\\SCENEFILE", "", 1, false, "a/b\\SCENEFI1", "a/b\\SCENEFI1"},
  };
  for (const naming_row& r : rows) {
    SCOPED_TRACE(std::string(r.template_file) + " override " + r.base_name_override);
    frame_base base = frame_base_name(r.template_file, r.base_name_override, r.num_positions);
    EXPECT_EQ(frame_name(base, 1), r.first);
    EXPECT_EQ(frame_name(base, frame_count(r.num_positions, r.closed)), r.last);
  }
}
