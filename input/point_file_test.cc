/*
 * Checks how the text of a point file becomes control points: which lines count as data, how their
 * numbers are read, when a path is closed, which lines carry keys and how a whole file is refused.
 * Several tests walk a table of rows, and SCOPED_TRACE names the row in a failure. The text
 * usually goes through read_all, which counts first and reads second; tests of the count itself
 * call read_points with a number of their own. Points are compared through expect_points down to
 * the last bit, so rounding and the sign of zero matter. The file test writes its rows to a
 * scratch directory and compares the message text.
 */
#include "input/point_file.h"

#include "tests/test_support.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Points compared bit for bit, so that -0.0 and +0.0 differ.
bool same_bits(const point& a, const point& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

std::string describe(const std::vector<point>& points) {
  std::ostringstream text;
  // Seventeen significant digits tell any two different doubles apart, so points that differ only
  // in their last bit do not print alike in a failure.
  text.precision(17);
  for (const point& p : points) text << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return text.str();
}

void expect_points(const std::vector<point>& actual, const std::vector<point>& expected) {
  // A fatal failure leaves only this helper, not the calling test; it keeps the loop below from
  // indexing past the shorter list.
  ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(same_bits(actual[i], expected[i])) << "point " << i << ": " << describe({actual[i]})
                                                   << " expected " << describe({expected[i]});
  }
}

// Both passes over the same text, as the driver makes them.
std::optional<control_point_list> read_all(std::string_view text) {
  return read_points(text, count_control_points(text));
}

std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

}  // namespace

TEST(FindLength, CountsDataLinesOnly) {
  struct row {
    const char* name;
    std::string text;
    int count;
  };
  // The row with NULs needs the s suffix, since a plain literal would be cut at its first NUL. Its
  // three lines have lengths 1 ("7"), 0 and 2 ("ab") up to their first NUL, so only the last is
  // data. In "7\r\r\n8\r\n" the first carriage return ends a line by itself and the pair ends an
  // empty one, which leaves no line of two characters.
  const row rows[] = {
      {"empty text", "", 0},
      {"only comments, empty and one-character lines", "# a remark\n\n7\n#\n\r\n", 0},
      {"last line without line feed", "1 2 3\n4 5 6", 2},
      {"last line with line feed", "1 2 3\n4 5 6\n", 2},
      {"DOS line ends", "1 2 3\r\n4 5 6\r\n7\r\n", 2},
      {"lone carriage returns end lines", "1 2 3\r4 5 6\r7\r", 2},
      {"a comment ends at a lone carriage return", "# old Mac file\r1 2 3\r#\r4 5 6", 2},
      {"a carriage return then a pair", "7\r\r\n8\r\n", 0},
      {"blank then # is data", " # remark\n", 1},
      {"digit then blank is data", "7 \n", 1},
      {"two blanks are data", "  \n", 1},
      {"length ends at the first NUL", "7\0xyz\n\0abc\nab\0\n"s, 1},
      {"long line is one line", std::string(300, '1') + "\n" + std::string(254, ' ') + "\n", 2},
      {"lone line feeds", "\n\n\n", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(count_control_points(r.text), r.count);
  }
}

TEST(FindLength, StopsCountingOnePastTheLimit) {
  EXPECT_EQ(count_control_points(repeated("1 2 3\n", max_control_points)), max_control_points);
  // The result one past the limit is enough to tell a file that is too long from one that is
  // exactly full; the other 99 lines leave no trace in it.
  EXPECT_EQ(count_control_points(repeated("1 2 3\n", max_control_points + 100)),
            max_control_points + 1);
}

// Each line is read after "9 8 7" and "1 2 3", so that the values it repeats
// are visible and no line closes the path.
TEST(ReadPoints, ReadsCoordinatesAndRepeatsTheUnreadable) {
  struct row {
    std::string line;
    point expected;
  };
  // Numbers need no blank between them ("1-2-3" gives 1, -2, -3), but a character that cannot
  // start a number stops the line: in "4,5,6" the comma blocks y, so y and z stay 2 and 3. "0x10"
  // yields its leading 0 and then stops at the x. Extreme digits and exponents must be weighed
  // together: 400 zeros after the point, then 1e401, is exactly 1. 9007199254740993 lies halfway
  // between two doubles and rounds to the even one, 9007199254740992.
  const row rows[] = {
      {"4 5 6", {4, 5, 6}},
      {"4 5", {4, 5, 3}},
      {"4,5,6", {4, 2, 3}},
      {"4 a 6", {4, 2, 3}},
      {" # remark", {1, 2, 3}},
      {"7 ", {7, 2, 3}},
      {"  ", {1, 2, 3}},
      {"1-2-3", {1, -2, -3}},
      {"+4 -5 +6", {4, -5, 6}},
      {".5 5. 2E3", {0.5, 5, 2000}},
      {"-.5e+1 15e-1 7E0", {-5, 1.5, 7}},
      {"4e 5 6", {4, 2, 3}},
      {"4 5e+ 6", {4, 5, 3}},
      {"0x10 5 6", {0, 2, 3}},
      {"inf 5 6", {1, 2, 3}},
      {"4 -nan 6", {4, 2, 3}},
      {"4 5 infinity", {4, 5, 3}},
      {"4 . 6", {4, 2, 3}},
      {"4 -. 6", {4, 2, 3}},
      {"4 5.e1 6", {4, 50, 6}},
      {"\t4\v\f5 6", {4, 5, 6}},
      {"4 5\r6", {4, 5, 3}},
      {"4 5 6 junk 1e999", {4, 5, 6}},
      {"4 x 1e999", {4, 2, 3}},
      {"4 5 6.5.5", {4, 5, 6.5}},
      {"4 5\0 6"s, {4, 5, 3}},
      {"9007199254740993 0.1 -0", {9007199254740992.0, 0.1, -0.0}},
      {"1e-400 -1e-400 4.9e-324", {0.0, -0.0, 4.9406564584124654e-324}},
      {"1e-99999999999999999999999 2.2250738585072011e-308 1.7976931348623157e308",
       {0.0, 2.2250738585072011e-308, 1.7976931348623157e308}},
      {"0." + std::string(400, '0') + "1e401 1" + std::string(400, '0') + "e-399 5", {1, 10, 5}},
      {std::string(3'000'000, ' ') + "4 5 6", {4, 5, 6}},
      {"4 5 6" + std::string(3'000'000, ' ') + "7 8 9", {4, 5, 6}},
  };
  for (const row& r : rows) {
    // Cut to 60 characters because some rows are millions of characters long and would flood a
    // failure message.
    SCOPED_TRACE(r.line.substr(0, 60));
    const std::string text = "9 8 7\n1 2 3\n" + r.line + "\n";
    const std::optional<control_point_list> read = read_all(text);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->closed);
    expect_points(read->points, {{9, 8, 7}, {1, 2, 3}, r.expected});
  }
}

TEST(ReadPoints, FirstLineMissingCoordinatesAreZero) {
  // With no point before it to repeat, the first line's y and z fall back to 0; its trailing blank
  // makes the line two characters long, so it counts as data.
  const std::optional<control_point_list> read = read_all("5 \n1 2 3\n");
  ASSERT_TRUE(read);
  expect_points(read->points, {{5, 0, 0}, {1, 2, 3}});
}

TEST(ReadPoints, NumberBeyondAFiniteDoubleIsRefused) {
  // 1.8e308 lies just above the largest finite double, about 1.797e308, and the 400 nines overflow
  // without any exponent. The offending number stands in x, y or z and on a first or later line,
  // so each position is tried.
  const std::string texts[] = {
      "1e999 0 0\n",
      "1 2 3\n0 -1e999 0\n",
      "0 0 1.8e308\n",
      "1e99999999999999999999999 0 0\n",
      "0 0 " + std::string(400, '9') + "\n",
      // The inserted point of a closed path, first - (second - first), overflows.
      "1e308 0 0\n-1e308 0 0\n1e308 0 0\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_all(text));
  }
}

TEST(ReadPoints, ReadsOnlyTheCountedLines) {
  // A line past the count is not read, even when it would be refused.
  std::optional<control_point_list> read = read_points("1 2 3\n1e999 0 0\n", 1);
  ASSERT_TRUE(read);
  // One point is its own first and last: closed, two copies.
  expect_points(read->points, {{1, 2, 3}, {1, 2, 3}});

  // The third line would close the path, but the count stops before it: closure is judged on the
  // points read, not on the whole text.
  read = read_points("1 2 3\n4 5 6\n1 2 3\n", 2);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->closed);
  expect_points(read->points, {{1, 2, 3}, {4, 5, 6}});

  // The text ran out before the count: stop there.
  read = read_points("1 2 3\n# x\n4 5 6", 5);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->closed);
  expect_points(read->points, {{1, 2, 3}, {4, 5, 6}});
}

TEST(ReadPoints, NoPointsMeansNoClosedTest) {
  // No points arise in three ways: a count of 0, an empty text, and a text whose only line is a
  // comment. There is then no first or last point to compare.
  for (const auto& [text, count] :
       {std::pair{"1 2 3\n", 0}, std::pair{"", 3}, std::pair{"#\n", 1}}) {
    SCOPED_TRACE(text);
    const std::optional<control_point_list> read = read_points(text, count);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->points.empty());
    EXPECT_FALSE(read->closed);
  }
}

TEST(ReadPoints, ClosedPathGainsTheMirroredSecondPoint) {
  struct row {
    const char* name;
    std::string text;
    std::vector<point> expected;
    bool closed;
  };
  // The inserted point is first - (second - first). For the square, x is 0 - (10 - 0) = -10. In
  // the last row the blank line repeats 4 5 6, and the inserted point is 1 - 3, 2 - 3, 3 - 3, that
  // is -2, -1, 0. A single point is its own second, so the inserted point equals it.
  const row rows[] = {
      {"square",
       "0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 0\n",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {-10, 0, 0}, {0, 0, 0}},
       true},
      {"last differs from first in z only",
       "0 0 0\n10 0 0\n0 0 1\n",
       {{0, 0, 0}, {10, 0, 0}, {0, 0, 1}},
       false},
      {"single point", "3 4 5\n", {{3, 4, 5}, {3, 4, 5}}, true},
      {"two equal points", "3 4 5\n3 4 5\n", {{3, 4, 5}, {3, 4, 5}, {3, 4, 5}}, true},
      {"-0 equals +0; the closing point keeps its own bits",
       "0 0 0\n1 1 1\n-0 0 -0\n",
       {{0, 0, 0}, {1, 1, 1}, {-1, -1, -1}, {-0.0, 0, -0.0}},
       true},
      {"line of blanks repeats the first point",
       "1 2 3\n4 5 6\n  \n4 5 6\n1 2 3\n",
       {{1, 2, 3}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}, {-2, -1, 0}, {1, 2, 3}},
       true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::optional<control_point_list> read = read_all(r.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->closed, r.closed);
    expect_points(read->points, r.expected);
  }
}

TEST(ReadPoints, InsertedPointIsFirstMinusOffsetNotTwiceFirstMinusSecond) {
  const double first = 0.1;
  const double second = 0.7;
  const double mirrored = first - (second - first);
  ASSERT_NE(mirrored, 2 * first - second);  // the two forms round differently here
  const std::optional<control_point_list> read = read_all("0.1 0 0\n0.7 0 0\n0.1 0 0\n");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->points.size(), 4u);
  // Index 2 is the inserted point, just before the closing one at 3. The comparison is exact,
  // since a tolerance would accept either form of the sum.
  EXPECT_EQ(read->points[2].x, mirrored);
}

TEST(ReadPoints, ManyLinesAndLongLines) {
  std::string text = repeated("1.5 -2.5 3e2\r\n", max_control_points - 1);
  // Four million sevens scaled by 10 to the -3999999 come to 7.777..., so the value is ordinary
  // although neither the digits nor the exponent alone would fit a double.
  text += std::string(4'000'000, '7') + "e-3999999 8 9";  // one long last line
  const int count = count_control_points(text);
  ASSERT_EQ(count, max_control_points);
  const std::optional<control_point_list> read = read_points(text, count);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->points.size(), static_cast<std::size_t>(max_control_points));
  EXPECT_TRUE(same_bits(read->points[1000], {1.5, -2.5, 300}));
  EXPECT_EQ(read->points.back().y, 8);
  EXPECT_NEAR(read->points.back().x, 7.777777, 1e-6);
}

TEST(ReadPointFile, RefusesByTheCountsBoundsAndTheFile) {
  scratch_dir dir;
  std::string too_many;
  // The <= writes one line more than the limit, the smallest file that is too long.
  for (int i = 0; i <= max_control_points; ++i) too_many += "1 2 3\n";
  struct row {
    const char* name;
    std::optional<std::string> content;  // none: no such file
    std::string expected;  // the message with FILE for the file's name; "" when the points are read
  };
  const row rows[] = {
      {"two points", "1 2 3\n4 5 6\n", ""},
      {"one point", "1 2 3\n", "\nERROR: Not enough control points for spline.\n\n"},
      {"only comments", "# 1 2 3\n", "\nERROR: Not enough control points for spline.\n\n"},
      {"too many", too_many, "\nERROR: Too many control points.\n\n"},
      {"out of range", "1 2 3\n1e999 0 0\n", "\nERROR: Number out of range in point file: FILE\n"},
      {"missing", std::nullopt, "\nERROR: Cannot open point file: FILE.\n"},
  };
  // The minimum of 2 makes the one-point row fail, although read_points alone accepts a single
  // point as a closed path.
  const point_count_refusals refusals{2, failure{message_kind::too_many_control_points},
                                      failure{message_kind::not_enough_control_points}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = dir / r.name;
    // The "missing" row has no content, so no file is created and opening it must fail.
    if (r.content) write_file(file, *r.content);
    const result<control_point_list> read = read_point_file(file, refusals);
    if (r.expected.empty()) {
      ASSERT_TRUE(read) << message_text(read.error());
      expect_points(read->points, {{1, 2, 3}, {4, 5, 6}});
      continue;
    }
    ASSERT_FALSE(read);
    std::string expected = r.expected;
    // The scratch path is known only at run time, so it is put in place of the four characters of
    // FILE before the messages are compared.
    if (std::size_t at = expected.find("FILE"); at != std::string::npos) {
      expected.replace(at, 4, file);
    }
    EXPECT_EQ(message_text(read.error()), expected);
  }
}

TEST(ReadPoints, KeysOnlyWhenAsked) {
  const std::string text = "# keys\n0 0 0 1\n1 2 3 40.5\n4 5 60\n\n7 8 9 x 70\n2 2 2 1e400\n";
  // Without keys a fourth number is ignored, as any text after z.
  std::optional<control_point_list> plain = read_points(text, 4);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->keys.empty());
  expect_points(plain->points, {{0, 0, 0}, {1, 2, 3}, {4, 5, 60}, {7, 8, 9}});
  EXPECT_EQ(plain->line, (std::vector<int>{2, 3, 4, 6}));

  std::optional<control_point_list> keyed = read_points(text, 4, true);
  ASSERT_TRUE(keyed);
  expect_points(keyed->points, plain->points);
  // "4 5 60" has three numbers (60 is z) and "7 8 9 x 70" no fourth number
  // after z: neither is a key.
  ASSERT_EQ(keyed->keys.size(), 2u);
  EXPECT_EQ(keyed->keys[0].point, 0u);
  EXPECT_EQ(keyed->keys[0].frame, 1.0);
  EXPECT_EQ(keyed->keys[0].line, 2);
  EXPECT_EQ(keyed->keys[1].point, 1u);
  EXPECT_EQ(keyed->keys[1].frame, 40.5);
  EXPECT_EQ(keyed->keys[1].line, 3);
  // A key that does not fit a double is out of range, like a coordinate.
  EXPECT_TRUE(read_points(text, 5));
  EXPECT_FALSE(read_points(text, 5, true));
}

TEST(ReadPoints, KeyOnTheClosingLineStaysWithTheClosingPoint) {
  std::optional<control_point_list> read =
      read_points("0 0 0\n4 0 0 7\n4 4 0\n0 0 0 20\n", 4, true);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->closed);
  ASSERT_EQ(read->points.size(), 5u);
  EXPECT_EQ(read->line, (std::vector<int>{1, 2, 3, 0, 4}));
  ASSERT_EQ(read->keys.size(), 2u);
  EXPECT_EQ(read->keys[0].point, 1u);
  EXPECT_EQ(read->keys[1].point, 4u);
  EXPECT_EQ(read->keys[1].line, 4);
}
