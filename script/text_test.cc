/*
 * Fixes the exact results of the text helpers, above all at their edges: a search that fails or
 * ends with the text, numbers of zero and below, and values where the notation changes form.
 */
#include "script/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Search, FindsKeywordsWithoutRegardToCaseAndNeverStepsBack) {
  struct row {
    const char* text;
    const char* pattern;
    std::size_t expected;
  };
  // In ccamera the second c fails against the a and is used up, so no match can start there and
  // the result is the length, 7.
  const row rows[] = {
      {"  Location <0, 0, -10>", "location", 2},
      {"CAMERA {", "camera", 0},
      {"  camera", "camera", 2},  // a keyword that ends the line
      {"look", "look_at", 4},     // not found: the text's length
      {"ccamera", "camera", 7},   // the failing 'c' is not tried again
      {"", "camera", 0},
      {"  LOOK_AT <1,2,3>", "look_at", 2},
      {"xlocationx", "LOCATION", 1},  // inside a longer word, pattern in upper case
      {"anything", "", 0},
      {"caMERa", "camera", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " / " + r.pattern);
    EXPECT_EQ(search(r.text, r.pattern), r.expected);
  }
}

TEST(IntToStr, WritesDigitsWithoutLeadingZerosAndNothingForZeroOrNegative) {
  EXPECT_EQ(int_to_str(7), "7");
  EXPECT_EQ(int_to_str(100), "100");
  EXPECT_EQ(int_to_str(10000), "10000");
  EXPECT_EQ(int_to_str(32767), "32767");
  EXPECT_EQ(int_to_str(32768), "32768");
  EXPECT_EQ(int_to_str(0), "");
  EXPECT_EQ(int_to_str(-5), "");
}

TEST(CoordinateText, GeneralNotationWithFifteenSignificantDigits) {
  struct row {
    double value;
    const char* expected;
  };
  // 1e14 has 15 digits and is written in full, while 1e15 would need 16 and takes an exponent. At
  // the small end 0.0001 is the last power of ten written without one.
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
    EXPECT_EQ(coordinate_text(r.value), r.expected);
  }
  // The longest form: a sign, 15 digits, a point and the five characters of e+308 make 22, which
  // must fit the function's 32-byte buffer.
  EXPECT_EQ(coordinate_text(-std::numeric_limits<double>::max()).size(), 22u);
}
