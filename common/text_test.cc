/*
 * Checks the text functions against tables of inputs and expected results, mostly at the edges
 * where a simpler rule would go wrong: characters that look like letter pairs, dots in
 * directories, cuts inside a sequence, and numbers where the notation changes. Each table is
 * walked by one loop that names its row with SCOPED_TRACE, so a failure tells which input caused
 * it. The tests share no state and can run in any order.
 */
#include "common/text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(EqualIgnoringCase, OnlyTheCaseOfLettersMayDiffer) {
  struct row {
    const char* a;
    const char* b;
    bool equal;
  };
  // The underscore and 0x7f, like the two brackets, differ only in the bit 0x20 that separates
  // upper from lower case, so a comparison that merely masked that bit would wrongly call them
  // equal.
  const row rows[] = {
      {"Location", "location", true},
      {"LOOK_AT", "look_at", true},
      {"caMERa", "CAMera", true},
      {"", "", true},
      {"camera", "camera_", false},
      {"look", "look_at", false},
      {"camerb", "camera", false},
      {"_", "\x7f", false},  // '_' is not a letter's case
      {"[", "{", false},     // neither are brackets 0x20 apart
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + r.b);
    EXPECT_EQ(equal_ignoring_case(r.a, r.b), r.equal);
  }
}

TEST(FileNames, OnlyTheFilePartHoldsTheExtension) {
  struct row {
    const char* name;
    std::size_t file_start;
    bool has_dot;
    const char* before_dot;
  };
  // In "a.b\\c/d.e\\f" the backslash at index 9 is the last separator, so the file part starts at
  // 10 and the dots before it do not count. "dir.d/" has an empty file part, which starts at the
  // text's size, 6.
  const row rows[] = {
      {"scene.pov", 0, true, "scene"},
      {"scene", 0, false, "scene"},
      {"../data/path", 8, false, "../data/path"},
      {"v1.2/scene", 5, false, "v1.2/scene"},
      {"v1.2/scene.pov", 5, true, "v1.2/scene"},
      {"./out/fly.v2.pov", 6, true, "./out/fly"},
      {"..\\SCENE.POV", 3, true, "..\\SCENE"},
      {"a.b\\c/d.e\\f", 10, false, "a.b\\c/d.e\\f"},  // the last of either separator
      {".pov", 0, true, ""},
      {"dir.d/", 6, false, "dir.d/"},
      {"", 0, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(file_part_start(r.name), r.file_start);
    EXPECT_EQ(file_part_has_dot(r.name), r.has_dot);
    EXPECT_EQ(name_before_dot(r.name), r.before_dot);
  }
}

TEST(Utf8CutLength, NeverSplitsASequence) {
  // "\xc3\xa9" is e-acute, "\xe2\x82\xac" the euro sign, "\xf0\x9f\x98\x80" a smiley.
  struct row {
    const char* name;
    std::string text;
    std::size_t length;
    std::size_t expected;
  };
  // For the lead byte too short for the cut, the walk back from 3 reaches index 0, where \xc3
  // claims 2 bytes. The 3 bytes kept already hold both, so the cut stays at 3.
  const row rows[] = {
      {"ASCII", "abcdef", 3, 3},
      {"at the end", "abc", 3, 3},
      {"beyond the end", "abc", 10, 3},
      {"before a sequence", "ab\xc3\xa9", 2, 2},
      {"after a sequence", "\xc3\xa9x", 2, 2},
      {"inside two bytes", "a\xc3\xa9", 2, 1},
      {"inside three bytes, after one", "a\xe2\x82\xac", 2, 1},
      {"inside three bytes, after two", "a\xe2\x82\xac", 3, 1},
      {"inside four bytes, after three", "\xf0\x9f\x98\x80z", 3, 0},
      {"inside four bytes, after one", "ab\xf0\x9f\x98\x80", 3, 2},
      // Bytes that belong to no sequence are cut where the count says.
      {"stray continuation bytes", "a\x80\x80\x80\x80\x80", 4, 4},
      {"continuations after ASCII", "ab\x80\x80", 3, 3},
      {"a lead byte too short for the cut", "\xc3\xa9\xa9\xa9", 3, 3},
      {"a byte that begins no sequence", "\xff\x80\x80", 2, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(utf8_cut_length(r.text, r.length), r.expected);
  }
}

TEST(PositiveDigits, WritesDigitsWithoutLeadingZerosAndNothingForZeroOrNegative) {
  EXPECT_EQ(positive_digits(7), "7");
  EXPECT_EQ(positive_digits(100), "100");
  EXPECT_EQ(positive_digits(10000), "10000");
  EXPECT_EQ(positive_digits(32767), "32767");
  // One past the largest signed 16-bit number is still written whole.
  EXPECT_EQ(positive_digits(32768), "32768");
  EXPECT_EQ(positive_digits(0), "");
  EXPECT_EQ(positive_digits(-5), "");
}

TEST(CoordinateText, GeneralNotationWithFifteenSignificantDigits) {
  struct row {
    double value;
    const char* expected;
  };
  // Exponent form takes over below 1e-4 and from 1e15 on, where 15 digits no longer reach the
  // units. 1e15 + 1 would need 16 digits, so its last one is rounded away.
  const row rows[] = {
      {1.0, "1"},
      {100.0, "100"},
      {-2.5, "-2.5"},
      {12.25, "12.25"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.00001234, "1.234e-05"},
      {1e14, "100000000000000"},
      {1e15, "1e+15"},
      {1e15 + 1.0, "1e+15"},
      {1e100, "1e+100"},
      {0.0, "0"},
      {-0.0, "-0"},
      {999999999999999.9, "1e+15"},  // rounding carries into a new power of ten
      {-std::numeric_limits<double>::max(), "-1.79769313486232e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected);
    std::string text;
    append_coordinate_text(text, r.value);
    EXPECT_EQ(text, r.expected);
  }
  std::string longest;
  append_coordinate_text(longest, -std::numeric_limits<double>::max());
  // A sign, 15 digits, a point and "e+308" make 1 + 15 + 1 + 5 = 22 characters, which must fit the
  // fixed buffer of append_coordinate_text.
  EXPECT_EQ(longest.size(), 22u);
}

TEST(DegreesText, OneDegreeIsSingularEveryOtherAnglePlural) {
  EXPECT_EQ(degrees_text(1.0), "1 degree");
  EXPECT_EQ(degrees_text(5.0), "5 degrees");
  EXPECT_EQ(degrees_text(0.5), "0.5 degrees");
  EXPECT_EQ(degrees_text(1.25), "1.25 degrees");
}

TEST(LineEnds, EveryLineEndBecomesOneLineFeed) {
  EXPECT_EQ(with_line_feeds("a\r\nb\r\n"), "a\nb\n");
  EXPECT_EQ(with_line_feeds("a\rb\r"), "a\nb\n");
  // Only the second return has a line feed right after it, so this is a lone return and then a
  // pair: two line ends, not one or three.
  EXPECT_EQ(with_line_feeds("\r\r\n"), "\n\n");
  EXPECT_EQ(with_line_feeds("\n\r\n\r\n\n"), "\n\n\n\n");
  // A line feed before a return is no pair, so an empty line lies between the two.
  EXPECT_EQ(with_line_feeds("a\n\rb"), "a\n\nb");
  EXPECT_EQ(with_line_feeds(""), "");
}
