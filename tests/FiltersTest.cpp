/*
 * Checks two promises of the filter classes. A clone is an object of the same dynamic kind that
 * compares equal to its source and shares no state with it. Constructors given only their leading
 * arguments fill in the rest with fixed defaults, as judged by each filter's equality operator.
 */
#include <gtest/gtest.h>

#include <memory>

#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"

namespace {

using openfl::filters::BitmapFilter;
using openfl::filters::BlurFilter;
using openfl::filters::ColorMatrixFilter;
using openfl::filters::DropShadowFilter;
using openfl::filters::GlowFilter;

// A clone is the same kind with the same values, and changing it leaves the original.
template <typename F, typename Change>
void expectIndependentClone(const F& original, Change change) {
  std::shared_ptr<BitmapFilter> copy = original.clone();
  // The cast yields null when clone produced a different kind; the ASSERT then stops the check
  // before the typed copy is used.
  auto typed = std::dynamic_pointer_cast<F>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(*typed, original);
  change(*typed);
  // Unequal after the change only if the copy owns its own values.
  EXPECT_NE(*typed, original);
}

TEST(Filters, CloneKeepsKindAndValuesAndIsIndependent) {
  expectIndependentClone(BlurFilter(3, 5, 2), [](BlurFilter& f) { f.blurY = 9; });
  expectIndependentClone(DropShadowFilter(2, 90, 0x112233, 0.5, 1, 2, 3, 2, true, true, true),
                         [](DropShadowFilter& f) { f.hideObject = false; });
  expectIndependentClone(GlowFilter(0x00FF00, 0.25, 6, 6, 2, 1, false, true),
                         [](GlowFilter& f) { f.color = 0x0000FF; });
  ColorMatrixFilter::Matrix grey{};
  // Matrix is 4 rows of 5, indexed row * 5 + column. Each colour output takes a third of red,
  // green and blue. Index 18 (row 3, column 3) keeps alpha, and the empty braces leave everything
  // else zero.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) grey[row * 5 + column] = 1.0 / 3;
  grey[18] = 1;
  expectIndependentClone(ColorMatrixFilter(grey), [](ColorMatrixFilter& f) { f.matrix[4] = 10; });
}

// Omitted arguments take the drawing kit's usual values; a reader that gives only
// some of them relies on these.
TEST(Filters, OmittedArgumentsTakeTheUsualDefaults) {
  BlurFilter blur(8);
  EXPECT_EQ(blur, BlurFilter(8, 4, 1));

  DropShadowFilter shadow(6);
  EXPECT_EQ(shadow, DropShadowFilter(6, 45, 0x000000, 1, 4, 4, 1, 1, false, false, false));

  GlowFilter glow(0x0000FF);
  EXPECT_EQ(glow, GlowFilter(0x0000FF, 1, 6, 6, 2, 1, false, false));
  EXPECT_EQ(GlowFilter().color, 0xFF0000u);

  EXPECT_EQ(ColorMatrixFilter().matrix, ColorMatrixFilter::identity);
}

}  // namespace
