/*
 * Checks, through tables of cases, what the number readers accept and how far they read.
 * read_number starts at a given place and reports a kind, a value and where it stopped; its count
 * grammar gives a value even without digits, while its decimal grammar can fail. read_decimal,
 * read_whole_count and read_vector judge a text as a whole and give an empty optional when it does
 * not fit.
 */
#include "common/numbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

TEST(SwitchCount, ReadsTheDigitsAfterAnOptionalSignAndIgnoresTheRest) {
  struct count_case {
    const char* text;
    double value;
    // Index just past what was read. A sign counts even when no digit follows, so "-" ends at 1
    // while "abc" ends at 0.
    std::size_t end;
  };
  // An overlong run is read to its last digit though the value stops at 32769 or -32769, so a
  // caller can refuse it by a plain range comparison.
  const count_case cases[] = {
      {"12abc", 12, 2},
      {"", 0, 0},
      {"abc", 0, 0},
      {"-", 0, 1},
      {"+7", 7, 2},
      {"-32768", -32768, 6},
      {"0012", 12, 4},
      {"1.5", 1, 1},
      {" 5", 0, 0},  // no white space before the digits
      {"0x10", 0, 1},
      // Held just outside the 16-bit range, however long.
      {"99999999999999999999999", 32769, 23},
      {"-99999999999999999999999", -32769, 24},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.text);
    const number_read n = read_number(c.text, 0, switch_count);
    EXPECT_EQ(n.kind, number_kind::value);
    EXPECT_EQ(n.value, c.value);
    EXPECT_EQ(n.end, c.end);
  }
}

TEST(DecimalNumber, ReadsOneNumberAtAPlaceAfterWhiteSpace) {
  // Reading starts at index 1, past the 'x'. The blank and the tab are skipped and "-2.5e1" fills
  // indexes 3 to 8, so the end is 9 and the 7 stays unread.
  const number_read n = read_number("x \t-2.5e1 7", 1, decimal_number);
  EXPECT_EQ(n.kind, number_kind::value);
  EXPECT_EQ(n.value, -25.0);
  EXPECT_EQ(n.end, 9u);
  EXPECT_EQ(read_number("1e999", 0, decimal_number).kind, number_kind::out_of_range);
  EXPECT_EQ(read_number("-", 0, decimal_number).kind, number_kind::none);
  EXPECT_EQ(read_number(".", 0, decimal_number).kind, number_kind::none);
}

TEST(DecimalNumber, AWholeTextIsOneFiniteDecimalNumberAndNothingElse) {
  struct decimal_case {
    const char* text;
    std::optional<double> expected;
  };
  const decimal_case cases[] = {
      {"2.5", 2.5},
      {"+2.5", 2.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-3", 1e-3},
      {"-0", -0.0},
      {"1e-400", 0.0},
      {"4e-320", 4e-320},  // a subnormal is a number
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"inf", std::nullopt},
      {"infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"1e", std::nullopt},
      {"2,5", std::nullopt},
      {" 2", std::nullopt},
      {"\n2", std::nullopt},
      {"2 ", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1_000", std::nullopt},
  };
  for (const decimal_case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> read = read_decimal(c.text);
    EXPECT_EQ(read, c.expected);
    // The comparison above takes -0.0 and 0.0 as equal, so only the sign bit shows that "-0" kept
    // its sign. Both optionals must hold a value before they are dereferenced.
    if (read && c.expected) {
      EXPECT_EQ(std::signbit(*read), std::signbit(*c.expected));
    }
  }
}

TEST(DecimalNumber, AWholeCountIsAWholeNumberInItsRange) {
  struct count_case {
    const char* text;
    std::optional<int> expected;
  };
  // The value decides, not the spelling: "0.3e1" is 3. The range runs from 1 up to and including
  // the limit, so 0 and 32768 are refused.
  const count_case cases[] = {
      {"3", 3},
      {"+3", 3},
      {"3.0", 3},
      {"3e0", 3},
      {"0.3e1", 3},
      {"000003", 3},
      {"32767", 32767},
      {"32768", std::nullopt},
      {"0", std::nullopt},
      {"-2", std::nullopt},
      {"2.5", std::nullopt},
      {"3x", std::nullopt},
      {"0x3", std::nullopt},
      {"1e400", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_whole_count(c.text, 32767), c.expected);
  }
  EXPECT_EQ(read_whole_count("10", 9), std::nullopt);
}

TEST(ReadVector, ThreeNumbersOfTheDecimalGrammarAndNothingElse) {
  struct vector_case {
    const char* text;
    std::optional<point> expected;
  };
  // Blanks around a number are accepted here, unlike in read_decimal.
  const std::vector<vector_case> cases{
      {"0,1,0", point{0, 1, 0}},
      {"-2.5, .5 ,1e3", point{-2.5, 0.5, 1000}},
      {" 1,2,3 ", point{1, 2, 3}},
      {"1e-400,0,1", point{0, 0, 1}},  // underflow reads as zero, as in a point file
      {"0,1", std::nullopt},
      {"0,1,0,", std::nullopt},
      {"0,1,0,4", std::nullopt},
      {"0,,1", std::nullopt},
      {"0;1;0", std::nullopt},
      {"0,1,0x", std::nullopt},
      {"0x1,0,0", std::nullopt},
      {"inf,0,0", std::nullopt},
      {"nan,0,0", std::nullopt},
      {"1e400,0,0", std::nullopt},
      {"", std::nullopt},
  };
  for (const vector_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_vector(c.text), c.expected);
  }
}
