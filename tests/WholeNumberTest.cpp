/*
 * Pins down toWholeNumber's conversion of each Dynamic kind to a 32-bit integer, and the exact
 * character and separator rules of StringTools trim and split.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/StringTools.h"
#include "runtime/WholeNumber.h"

using runtime::Dynamic;
using runtime::StringTools;
using runtime::toWholeNumber;

// Rows require truncation toward zero (800.9 gives 800, -0.5 gives 0), clamping to the int32 range
// for huge doubles, infinity and overlong digit runs, and 0 for NaN. Text is read past leading
// whitespace and one sign up to the first non-digit, so "600px" gives 600 while "px600", "" and
// "-" give 0.
TEST(WholeNumber, ConvertsEachKindOfValue) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    Dynamic value;
    std::int32_t expected;
  } cases[] = {
      {Dynamic(-7), -7},
      {Dynamic(800.9), 800},
      {Dynamic(-0.5), 0},
      {Dynamic(-800.9), -800},
      {Dynamic(1e12), kMax},
      {Dynamic(-1e12), kMin},
      {Dynamic(std::nan("")), 0},
      {Dynamic(HUGE_VAL), kMax},
      {Dynamic("600px"), 600},
      {Dynamic(" \t\n-42abc"), -42},
      {Dynamic("+12"), 12},
      {Dynamic("012"), 12},
      {Dynamic("px600"), 0},
      {Dynamic(""), 0},
      {Dynamic("-"), 0},
      {Dynamic("99999999999999999999"), kMax},
      {Dynamic("-2147483648"), kMin},
      {Dynamic("-99999999999999999999"), kMin},
      {Dynamic(true), 1},
      {Dynamic(false), 0},
      {Dynamic(), 0},
      {Dynamic::array({Dynamic(5)}), 0},
      {Dynamic::object(), 0},
  };
  for (const auto& c : cases) {
    // Names a failing row by its input's text form.
    SCOPED_TRACE(c.value.toString());
    EXPECT_EQ(toWholeNumber(c.value), c.expected);
  }
}

// Only codes 9 to 13 and space are stripped, and only at the two ends.
TEST(StringTools, TrimTakesCodesNineToThirteenAndSpace) {
  EXPECT_EQ(StringTools::trim(" \t\n\v\f\r a b \r\n\v"), "a b");
  EXPECT_EQ(StringTools::trim("\x08x\x0E"), "\x08x\x0E");  // codes 8 and 14 stay
  EXPECT_EQ(StringTools::trim(" \n "), "");
}

// Empty input yields one empty piece and a trailing separator a trailing empty piece; a "\r"
// before "\n" stays in its piece.
TEST(StringTools, SplitKeepsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(StringTools::split("", ","), Pieces{""});
  EXPECT_EQ(StringTools::split("a,,b,", ","), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(StringTools::split("a\r\nb", "\n"), (Pieces{"a\r", "b"}));
  EXPECT_EQ(StringTools::split("a--b", "--"), (Pieces{"a", "b"}));
}
