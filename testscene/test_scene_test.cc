/*
 * Checks the test scene writer from its parts up to the finished file: the scene's name, the
 * copied template, the text of a sphere line, the sphere radius, and then `write_test_scene`,
 * which uses the last three together. The first two groups run tables of input and expected text;
 * the radius tests use points whose distances can be worked out by hand. The file tests write into
 * a fresh `scratch_dir` and capture the console in a string stream, so the announcement, the bytes
 * on disk and the returned status are each compared exactly.
 */
#include "testscene/test_scene.h"

#include "common/file_io.h"
#include "tests/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <vector>

namespace {

TEST(TestSceneName, FollowsTheNamingRule) {
  struct row {
    const char* template_file;
    const char* base_name_override;
    const char* expected;
  };
  // The separator uses up one of the six counted bytes, so "D:\POV\LONGNAME.POV" keeps only LONGN.
  // In "d/ab" plus a four-byte character, the count takes '/', 'a', 'b' and three bytes of the
  // character, so the cut moves back to "d/ab"; with one letter less the character ends exactly on
  // the sixth byte and stays.
  const row rows[] = {
      {"SCENE.POV", "", "SCENE_3D.POV"},
      {"LONGNAME.POV", "", "LONGNA_3D.POV"},
      {"D:\\POV\\LONGNAME.POV", "", "D:\\POV\\LONGN_3D.POV"},
      {"SCENE", "", "SCENE_3D.POV"},
      {"SCENE.POV", "FLY", "FLY_3D.POV"},
      {"dir/with/slashes.pov", "", "dir/with/slash_3D.POV"},
      {"dir/with/ab.pov", "", "dir/with/ab_3D.POV"},
      {"mixed\\sub/LONGNAME.POV", "", "mixed\\sub/LONGN_3D.POV"},
      // A separator at the very start counts like any other.
      {"/LONGNAME.POV", "", "/LONGN_3D.POV"},
      {"dir/", "", "dir/_3D.POV"},
      {"", "", "_3D.POV"},
      // Only the file part is searched for the '.'.
      {"../LONGNAME.POV", "", "../LONGN_3D.POV"},
      {"a.b/c", "", "a.b/c_3D.POV"},
      // Six bytes, never cut inside a UTF-8 sequence.
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.pov", "", "\xc3\xa9\xc3\xa9\xc3\xa9_3D.POV"},
      {"a\xc3\xa9\xc3\xa9\xc3\xa9.pov", "", "a\xc3\xa9\xc3\xa9_3D.POV"},
      {"abcd\xe2\x82\xac.pov", "", "abcd_3D.POV"},
      {"ab\xf0\x9f\x98\x80.pov", "", "ab\xf0\x9f\x98\x80_3D.POV"},
      {"d/a\xf0\x9f\x98\x80x", "", "d/a\xf0\x9f\x98\x80_3D.POV"},
      {"d/ab\xf0\x9f\x98\x80", "", "d/ab_3D.POV"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.template_file) + " / " + r.base_name_override);
    EXPECT_EQ(test_scene_name(r.template_file, r.base_name_override), r.expected);
  }
}

TEST(TemplateCopy, EndsEveryLineAndKeepsTheExtraEmptyLine) {
  struct row {
    const char* name;
    // Owning strings, because the long row is built at run time and a pointer into that temporary
    // would dangle once the table is initialized.
    std::string template_text;
    std::string expected;
  };
  const row rows[] = {
      {"empty template", "", "\n"},
      {"final line break", "a\nb\nc\n", "a\nb\nc\n\n"},
      {"no final line break", "a\nb\nc", "a\nb\nc\n"},
      {"CRLF line ends", "a\r\nb\r\n", "a\nb\n\n"},
      {"lone carriage return line ends", "a\rb\r", "a\nb\n\n"},
      {"a lone carriage return before a pair", "a\r\r\nb", "a\n\nb\n"},
      {"long line whole", std::string(300, 'x') + "\n", std::string(300, 'x') + "\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(template_copy(r.template_text), r.expected);
  }
}

TEST(SphereLine, IsWrittenByteForByte) {
  // Text already in the string must survive, since the scene's spheres are appended one after
  // another to a single string.
  std::string out = "before\n";
  append_sphere_line(out, {1.5, -2.25, 10.5}, 0.45);
  // A third shows the cut at fifteen significant digits; the other two values show the exponent
  // form for small and large numbers.
  append_sphere_line(out, {1.0 / 3.0, 1e-5, 1e15}, 0.9);
  EXPECT_EQ(out,
            "before\n"
            "sphere { <1.5, -2.25, 10.5>, 0.45  pigment {color Red} }\n"
            "sphere { <0.333333333333333, 1e-05, 1e+15>, 0.9  pigment {color Red} }\n");
}

TEST(SphereRadius, IsNineTenthsOfTheMeanNeighbourDistance) {
  // Each end measures the same segment of length 5, so the mean is (5 + 5) / 2.
  const point two[] = {{0, 0, 0}, {3, 4, 0}};
  EXPECT_DOUBLE_EQ(sphere_radius(two).value(), 0.9 * 5.0);

  // The last segment counts twice: (1 + 2 + 2) / 3.
  const point three[] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  EXPECT_DOUBLE_EQ(sphere_radius(three).value(), 0.9 * 5.0 / 3.0);
}

TEST(SphereRadius, FallsBackToOneWhenThereIsNoDistance) {
  // A single position has no neighbour on either side, so the loop stops before indexing one and
  // the sum stays 0.
  const point one[] = {{7, 8, 9}};
  const point same[] = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
  EXPECT_DOUBLE_EQ(sphere_radius(one).value(), 0.9);
  EXPECT_DOUBLE_EQ(sphere_radius(same).value(), 0.9);
}

TEST(SphereRadius, RefusesWhatIsNotFinite) {
  constexpr double big = std::numeric_limits<double>::max();
  // The mean distance is twice the largest double, which becomes infinite when scaled back.
  const point overflowing[] = {{-big, 0, 0}, {big, 0, 0}};
  // The finiteness check comes before the early exit for a single position; otherwise this point
  // would get the fallback radius.
  const point infinite[] = {{std::numeric_limits<double>::infinity(), 0, 0}};
  EXPECT_FALSE(sphere_radius(overflowing).has_value());
  EXPECT_FALSE(sphere_radius(infinite).has_value());

  // Squares that would overflow are taken at a power-of-two scale: only a
  // radius beyond the largest double is out of range.
  const point far[] = {{0, 0, 0}, {3e200, 4e200, 0}};
  EXPECT_DOUBLE_EQ(sphere_radius(far).value(), 0.9 * 5e200);
  const point near[] = {{0, 0, 0}, {3e100, 4e100, 0}};
  EXPECT_DOUBLE_EQ(sphere_radius(near).value(), 0.9 * 5e100);
}

TEST(MakeTestScript, WritesTemplateThenSpheresAndAnnounces) {
  scratch_dir dir;
  std::string name = (dir.path / "SCENE_3D.POV").string();
  const point position[] = {{0, 0, 0}, {0, 0, 2}};
  std::ostringstream printed;
  console out{printed};

  // The mean distance is 2, giving a radius of 0.9 * 2 = 1.8. The template's final line break
  // becomes one line feed and adds the empty line before the spheres.
  status result = write_test_scene("camera {}\r\n", name, position, "PATH.3D", out);

  // An empty status means success; the streamed message is evaluated only on failure, when there
  // is one to dereference.
  ASSERT_FALSE(result.has_value()) << message_text(*result);
  EXPECT_EQ(printed.str(), "Creating test script file: " + name + "\n");
  EXPECT_EQ(read_whole_file(name).value(),
            "camera {}\n"
            "\n"
            "sphere { <0, 0, 0>, 1.8  pigment {color Red} }\n"
            "sphere { <0, 0, 2>, 1.8  pigment {color Red} }\n");
}

TEST(MakeTestScript, KeyedPositionsFollowAsLargerGreenSpheres) {
  scratch_dir dir;
  std::string name = (dir.path / "SCENE_3D.POV").string();
  const point position[] = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}};
  // The second point is not a path position: keyed points are drawn as given and leave the mean
  // distance alone. Their radius is 1.5 * 1.8 = 2.7, and the red sphere at a shared point remains.
  const point keyed[] = {{0, 0, 2}, {0, 0, 3}};
  std::ostringstream printed;
  console out{printed};

  ASSERT_FALSE(write_test_scene("camera {}\n", name, position, "PATH.3D", out, keyed));
  EXPECT_EQ(read_whole_file(name).value(),
            "camera {}\n"
            "\n"
            "sphere { <0, 0, 0>, 1.8  pigment {color Red} }\n"
            "sphere { <0, 0, 2>, 1.8  pigment {color Red} }\n"
            "sphere { <0, 0, 4>, 1.8  pigment {color Red} }\n"
            "sphere { <0, 0, 2>, 2.7  pigment {color Green} }\n"
            "sphere { <0, 0, 3>, 2.7  pigment {color Green} }\n");
}

TEST(MakeTestScript, ReportsAnOverflowingRadiusAndWritesNothing) {
  scratch_dir dir;
  std::string name = (dir.path / "SCENE_3D.POV").string();
  constexpr double big = std::numeric_limits<double>::max();
  const point position[] = {{-big, 0, 0}, {big, 0, 0}};
  std::ostringstream printed;
  console out{printed};

  // The radius is computed before the announcement and the write, so a refusal leaves both the
  // console and the directory untouched.
  status result = write_test_scene("", name, position, "PATH.3D", out);

  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(message_text(*result), "\nERROR: Number out of range in point file: PATH.3D\n");
  EXPECT_EQ(printed.str(), "");
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(MakeTestScript, ReportsAFileThatCannotBeWritten) {
  scratch_dir dir;
  // The directory "missing" is never created, so the file has nowhere to go.
  std::string name = (dir.path / "missing" / "SCENE_3D.POV").string();
  // One position is enough to get past the radius check, by way of the fallback distance, and
  // reach the write.
  const point position[] = {{0, 0, 0}};
  std::ostringstream printed;
  console out{printed};

  status result = write_test_scene("", name, position, "PATH.3D", out);

  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(message_text(*result), "\nERROR: Cannot write file: " + name + "\n");
}

}  // namespace
