/*
 * Checks Std::parseInt and Std::parseDecimal against tables of input text and expected optional
 * results. Reading skips leading whitespace, takes at most one sign and then digits up to the
 * first non-digit, and gives nullopt when no digit comes. Decimal values outside int32 saturate at
 * the limits. A leading "0x" or "0X" makes parseInt read hex, while parseDecimal ignores it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/Std.h"

using runtime::Std;

namespace {

// A nullopt in expected means the text holds no number at all.
struct IntCase {
  std::string text;
  std::optional<int> expected;
};

// Streaming the text into the failure message shows which row of a table failed.
void expectCases(const std::vector<IntCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(Std::parseInt(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

}  // namespace

// Reading stops at the first non-digit, so "1.9" and "1e3" both give 1 and "12 34" gives 12.
TEST(StdParseInt, Decimal) {
  expectCases({
      {"12", 12},
      {" 12", 12},
      {"\t\n\v\f\r 12", 12},
      {"+12", 12},
      {"012", 12},
      {"12abc", 12},
      {"-7", -7},
      {"0", 0},
      {"-0", 0},
      {"12 34", 12},
      {"1.9", 1},
      {"1e3", 1},
  });
}

// The sign must be followed directly by a digit, so "- 1" and "+-1" give nullopt.
TEST(StdParseInt, NoNumber) {
  expectCases({
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"   ", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {".5", std::nullopt},
      // Only the six blanks are skipped, not other control characters.
      {std::string("\0"
                   "1",
                   2),
       std::nullopt},
      {"\x1c"
       "1",
       std::nullopt},
  });
}

// -2147483647 - 1 spells INT32_MIN because the literal 2147483648 does not fit in an int. Leading
// zeros do not count toward overflow, so the 27-character "…042" still gives 42.
TEST(StdParseInt, DecimalClampsToInt32) {
  expectCases({
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999999999", -2147483647 - 1},
      {"000000000000000000000000042", 42},
  });
}

// Hex is taken as a 32-bit pattern, so 0x80000000 is INT32_MIN and 0xFFFFFFFF is -1. Longer values
// such as 0x100000000 give -1 rather than clamping, while leading zeros are harmless.
TEST(StdParseInt, Hexadecimal) {
  expectCases({
      {"0x1E", 30},
      {"0X1e", 30},
      {"0xffFFff", 0xFFFFFF},
      {"0x000000", 0},
      {"0x1G", 1},
      {"0x7FFFFFFF", 2147483647},
      {"0x80000000", -2147483647 - 1},
      {"0xFFFFFFFF", -1},
      {"0x0000000000000010", 16},
      {"0x100000000", -1},
      {"0x123456789ABCDEF0123", -1},
  });
}

TEST(StdParseInt, HexadecimalEdges) {
  expectCases({
      // The prefix without a hex digit is not a number.
      {"0x", std::nullopt},
      {"0xZZ", std::nullopt},
      {"0x-1", std::nullopt},
      // The prefix counts only at the very start; otherwise the text is decimal.
      {"-0x10", 0},
      {"+0x10", 0},
      {" 0x10", 0},
      {"00x10", 0},
  });
}

// "0x10" gives 0 because decimal reading stops at the "x".
TEST(StdParseDecimal, IgnoresTheHexPrefix) {
  EXPECT_EQ(Std::parseDecimal("0x10"), 0);
  EXPECT_EQ(Std::parseDecimal(" -42z"), -42);
  EXPECT_EQ(Std::parseDecimal("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(Std::parseDecimal("x"), std::nullopt);
}
