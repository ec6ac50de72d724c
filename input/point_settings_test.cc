/*
 * Checks how NAME=VALUE words are read by going through the point file readers. Text in memory
 * goes through read_points, and files on disk go through read_point_file, where a refusal comes
 * back as a finished message. Two tests pin the point and the line a setting is tied to, and the
 * table between them pins the wording of the refusals.
 */
#include "input/point_settings.h"

#include "common/messages.h"
#include "input/point_file.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using enum message_kind;

TEST(PointSettings, ReadsEveryNamedSettingInAnyOrderAndCase) {
  const std::string text =
      "# a dive\n"
      "12 3 -4 40 angle=35 roll=-10\n"
      "0 0 0 ROLL=+2.5e1\tAngle=.5\n"
      "1 1 1 50 roll=0 note words stay ignored\n";
  std::optional<control_point_list> read = read_points(text, 3, true);
  ASSERT_TRUE(read);
  ASSERT_FALSE(read->refused_setting);
  struct expected {
    std::size_t point;
    setting_name name;
    double value;
    int line;
  };
  const expected settings[] = {
      {0, setting_name::angle, 35.0, 2}, {0, setting_name::roll, -10.0, 2},
      {1, setting_name::roll, 25.0, 3},  {1, setting_name::angle, 0.5, 3},
      {2, setting_name::roll, 0.0, 4},
  };
  // Must stop the test on a mismatch, as the loop below indexes read->settings by the expected
  // count.
  ASSERT_EQ(read->settings.size(), std::size(settings));
  for (std::size_t k = 0; k < std::size(settings); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(read->settings[k].point, settings[k].point);
    EXPECT_EQ(read->settings[k].name, settings[k].name);
    EXPECT_EQ(read->settings[k].value, settings[k].value);
    EXPECT_EQ(read->settings[k].line, settings[k].line);
  }
  // The key and the coordinates are read as before.
  ASSERT_EQ(read->keys.size(), 2u);
  EXPECT_EQ(read->keys[0].frame, 40.0);
  EXPECT_EQ(read->points[0].z, -4.0);
}

TEST(PointSettings, RefusesNamingTheFileAndTheLine) {
  struct row {
    const char* name;
    const char* line;  // the third line of the file
    bool keys;
    const char* expected;  // the message with FILE; "" when read
  };
  // "angle = 30" splits at its blanks into three words, and the lone "=" has an empty name, hence
  // unknown rather than invalid.
  const row rows[] = {
      {"unknown name", "1 1 1 zoom=3", true, "Unknown setting in point file: FILE line 3"},
      {"no name", "1 1 1 =3", true, "Unknown setting in point file: FILE line 3"},
      {"blanks around the mark", "1 1 1 angle = 30", true,
       "Unknown setting in point file: FILE line 3"},
      {"the first refused line", "1 1 1 zoom=3\n2 2 2 angle=0", true,
       "Unknown setting in point file: FILE line 3"},
      {"no value", "1 1 1 angle=", true, "Invalid setting in point file: FILE line 3"},
      {"not a number", "1 1 1 angle=wide", true, "Invalid setting in point file: FILE line 3"},
      {"text after the number", "1 1 1 roll=3deg", true,
       "Invalid setting in point file: FILE line 3"},
      {"hexadecimal", "1 1 1 roll=0x10", true, "Invalid setting in point file: FILE line 3"},
      {"angle zero", "1 1 1 angle=0", true, "Setting out of range in point file: FILE line 3"},
      {"angle a half turn", "1 1 1 angle=180", true,
       "Setting out of range in point file: FILE line 3"},
      {"angle written as a half turn", "1 1 1 angle=179.99999999999997", true,
       "Setting out of range in point file: FILE line 3"},
      {"too large for a double", "1 1 1 roll=1e999", true,
       "Setting out of range in point file: FILE line 3"},
      {"twice", "1 1 1 roll=1 angle=3 ROLL=2", true,
       "Setting given twice in point file: FILE line 3"},
      {"without keys", "1 1 1 angle=30", false,
       "Setting without --keys in point file: FILE line 3"},
      {"other words without keys", "1 1 1 x=3 zoom=4", false, ""},
      {"just inside", "1 1 1 angle=179.9 roll=-720", true, ""},
  };
  scratch_dir dir;
  const point_count_refusals refusals{2, failure{message_kind::too_many_control_points},
                                      failure{message_kind::not_enough_control_points}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = dir / r.name;
    write_file(file, std::string("0 0 0\n# c\n") + r.line + "\n2 2 2\n");
    const result<control_point_list> read = read_point_file(file, refusals, r.keys);
    if (r.expected[0] == '\0') {
      ASSERT_TRUE(read) << message_text(read.error());
      continue;
    }
    ASSERT_FALSE(read);
    std::string expected = std::string("\nERROR: ") + r.expected + "\n\n";
    // The search is case-sensitive, so the "file" of the wording stays; a text without FILE would
    // make replace throw.
    expected.replace(expected.find("FILE"), 4, file);
    EXPECT_EQ(message_text(read.error()), expected);
  }
}

TEST(PointSettings, SettingOnTheClosingLineStaysWithTheClosingPoint) {
  std::optional<control_point_list> read =
      read_points("0 0 0\n4 0 0\n4 4 0\n0 0 0 20 angle=30\n", 4, true);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->closed);
  ASSERT_EQ(read->settings.size(), 1u);
  // The fourth line's setting sits at point 4, not 3: in a closed list a point's index need not be
  // its line less one, so the line is looked up through read->line.
  EXPECT_EQ(read->settings[0].point, 4u);
  EXPECT_EQ(read->line[read->settings[0].point], 4);
}

}  // namespace
