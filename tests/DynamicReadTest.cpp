/*
 * Checks the readers that turn a Dynamic into a plain C++ value, returning nothing or a fallback
 * when the value is of the wrong kind or out of range. Whole numbers truncate toward zero and must
 * fit in int32 unless clamped, and ranges include both ends. Texts, flags and numbers are taken
 * only from values of their own kind. Printing a structure with shared parts must stop at a length
 * limit; the input is an unserialized list whose printed size doubles at each level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "runtime/DynamicRead.h"
#include "runtime/Unserializer.h"

using runtime::Dynamic;

namespace {
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
}  // namespace

// Fractions truncate toward zero (800.9 gives 800, -0.5 gives 0), so 2147483647.9 still fits;
// 2147483648.0 and infinity are refused by the strict readers but clamp to the int32 ends, while
// NaN and non-numbers have no end to clamp to and give the fallback -9.
TEST(DynamicRead, WholeNumbersOfEachKindOfValue) {
  struct Case {
    Dynamic value;
    std::optional<std::int32_t> strict;  // wholeOrNone
    std::int32_t clamped;                // clampedWholeOr(value, -9)
  } cases[] = {
      {Dynamic(7), 7, 7},
      {Dynamic(-7), -7, -7},
      {Dynamic(800.9), 800, 800},
      {Dynamic(-800.9), -800, -800},
      {Dynamic(-0.5), 0, 0},
      {Dynamic(2147483647.9), kMax, kMax},
      {Dynamic(-2147483648.9), kMin, kMin},
      {Dynamic(2147483648.0), std::nullopt, kMax},
      {Dynamic(-1e12), std::nullopt, kMin},
      {Dynamic(HUGE_VAL), std::nullopt, kMax},
      {Dynamic(std::nan("")), std::nullopt, -9},
      {Dynamic("12"), std::nullopt, -9},
      {Dynamic(true), std::nullopt, -9},
      {Dynamic(), std::nullopt, -9},
      {Dynamic::array({Dynamic(5)}), std::nullopt, -9},
      {Dynamic::object(), std::nullopt, -9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString());
    EXPECT_EQ(runtime::wholeOrNone(c.value), c.strict);
    EXPECT_EQ(runtime::wholeOr(c.value, -9), c.strict.value_or(-9));
    EXPECT_EQ(runtime::clampedWholeOr(c.value, -9), c.clamped);
  }
}

// With 1..100, 100.5 truncates to 100 and passes the whole reader, yet the number reader refuses
// it against 0..100; 0 is outside 1..100 but inside 0..100, and -0.0 also counts as inside.
TEST(DynamicRead, RangesIncludeBothEndsAndRefuseWhatLiesOutside) {
  struct Case {
    Dynamic value;
    std::int32_t whole;  // wholeInRangeOr(value, 50, 1, 100)
    double number;       // finiteNumberInRangeOr(value, 50, 0, 100)
  } cases[] = {
      {Dynamic(1), 1, 1},        {Dynamic(100), 100, 100},    {Dynamic(0), 50, 0},
      {Dynamic(101), 50, 50},    {Dynamic(100.5), 100, 50},   {Dynamic(0.5), 50, 0.5},
      {Dynamic(-0.0), 50, -0.0}, {Dynamic(HUGE_VAL), 50, 50}, {Dynamic(std::nan("")), 50, 50},
      {Dynamic("5"), 50, 50},    {Dynamic(true), 50, 50},     {Dynamic(), 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString());
    EXPECT_EQ(runtime::wholeInRangeOr(c.value, 50, 1, 100), c.whole);
    EXPECT_EQ(runtime::finiteNumberInRangeOr(c.value, 50, 0, 100), c.number);
  }
}

// Only numbers give numbers and only booleans give flags, so the text "false" still leaves the
// fallback true; texts come only from strings, and printedOrNone prints every kind except null.
TEST(DynamicRead, NumbersFlagsAndTexts) {
  struct Case {
    Dynamic value;
    std::optional<double> number;
    bool flag;  // flagOr(value, true)
    std::optional<std::string> text;
    std::optional<std::string> printed;
  } cases[] = {
      {Dynamic(), std::nullopt, true, std::nullopt, std::nullopt},
      {Dynamic(false), std::nullopt, false, std::nullopt, "false"},
      {Dynamic(0), 0.0, true, std::nullopt, "0"},
      {Dynamic(2.5), 2.5, true, std::nullopt, "2.5"},
      {Dynamic("false"), std::nullopt, true, "false", "false"},
      {Dynamic(""), std::nullopt, true, "", ""},
      {Dynamic::array({Dynamic(1), Dynamic("x")}), std::nullopt, true, std::nullopt, "[1,x]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString());
    EXPECT_EQ(runtime::numberOrNone(c.value), c.number);
    EXPECT_EQ(runtime::numberOr(c.value, -1), c.number.value_or(-1));
    EXPECT_EQ(runtime::flagOr(c.value, true), c.flag);
    EXPECT_EQ(runtime::textOrNone(c.value), c.text);
    EXPECT_EQ(runtime::printedOrNone(c.value), c.printed);
  }
}

// Each level of this list holds the level below twice, through references: 40 levels
// print as 2^40 copies of the innermost text.
std::string doublingText(int levels) {
  std::string text;
  for (int level = 0; level < levels; ++level) text += "a";
  text += "y3:abch";
  for (int level = levels - 1; level >= 1; --level) text += "r" + std::to_string(level) + "h";
  return text;
}

TEST(DynamicRead, PrintingSharedPartsStaysWithinItsLimit) {
  const Dynamic shared = runtime::Unserializer::run(doublingText(40));
  ASSERT_TRUE(shared.isArray());
  EXPECT_TRUE(shared[0].sameAs(shared[1]));
  const std::string printed = shared.toString();
  // Instead of 2^40 copies, the printout stops at kPrintLimit characters and appends "...", three
  // more.
  EXPECT_EQ(printed.size(), Dynamic::kPrintLimit + 3);
  EXPECT_EQ(printed.substr(0, 8), "[[[[[[[[");
  EXPECT_EQ(printed.substr(printed.size() - 3), "...");
  // The second argument sets the limit, giving 10 brackets plus "..."; without it printedOrNone
  // uses kFieldPrintLimit, unlike toString.
  EXPECT_EQ(runtime::printedOrNone(shared, 10), "[[[[[[[[[[...");
  EXPECT_EQ(runtime::printedOrNone(shared)->size(), runtime::kFieldPrintLimit + 3);
  // A text is never cut, however long.
  const std::string longText(runtime::kFieldPrintLimit * 4, 'x');
  EXPECT_EQ(runtime::printedOrNone(Dynamic(longText)), longText);
}
