// Kept group pictures: reused while key, matrix and bounds hold, or moved along
// when whole; dropped when not asked for during a frame, and oldest first past the
// byte cap.
#include <gtest/gtest.h>

#include <memory>

#include "openfl/_internal/renderer/gl/GlGroupCache.h"
#include "openfl/display/Shape.h"
#include "support/OffscreenGl.h"

namespace vesk::test {
namespace {

using openfl::_internal::renderer::FilterGroup;
using openfl::_internal::renderer::gl::GlFilterSurface;
using openfl::_internal::renderer::gl::GlGroupCache;

FilterGroup groupOf(const openfl::display::DisplayObject& object, std::uint64_t key) {
  FilterGroup group;
  group.object = &object;
  group.bounds = {0, 0, 16, 16};
  group.contentKey = key;
  return group;
}

TEST(GlGroupCache, ReusesWhileNothingChangedAndForgetsWhatIsNotDrawn) {
  OffscreenGl gl;
  openfl::display::Shape a, b;
  GlGroupCache cache;
  FilterGroup group = groupOf(a, 7);
  EXPECT_FALSE(cache.find(group));
  cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));
  const auto kept = cache.find(group);
  ASSERT_TRUE(kept);
  cache.endFrame();
  ASSERT_TRUE(cache.find(group)) << "same key, matrix and bounds";
  EXPECT_EQ(cache.find(group)->picture, kept->picture);
  EXPECT_EQ(cache.find(group)->area, group.bounds);

  struct Change {
    const char* what;
    void (*apply)(FilterGroup&);
  };
  for (const Change& change : {Change{"key", [](FilterGroup& g) { g.contentKey = 8; }},
                               Change{"matrix", [](FilterGroup& g) { g.matrix.tx = 0.5; }},
                               Change{"bounds", [](FilterGroup& g) { g.bounds.width = 17; }},
                               Change{"no key", [](FilterGroup& g) { g.contentKey = 0; }}}) {
    cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));
    FilterGroup changed = group;
    change.apply(changed);
    EXPECT_FALSE(cache.find(changed)) << change.what;
    EXPECT_FALSE(cache.find(group)) << change.what << ": the stale picture is gone";
  }
  cache.keep(groupOf(a, 0), std::make_unique<GlFilterSurface>(16, 16));
  EXPECT_EQ(cache.size(), 0u) << "a group without a key is never kept";

  cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));
  cache.keep(groupOf(b, 9), std::make_unique<GlFilterSurface>(16, 16));
  cache.endFrame();
  EXPECT_TRUE(cache.find(group));
  cache.endFrame();  // b was not drawn this frame
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_FALSE(cache.find(groupOf(b, 9)));
}

// A whole picture shows its object wherever it moves, by whole pixels or fractions:
// it is placed as far from its bounds as the matrix moved. Any other change of the
// matrix, or a picture cut at the target's edge, draws anew.
TEST(GlGroupCache, AWholePictureMovesWithItsObject) {
  OffscreenGl gl;
  openfl::display::Shape a;
  GlGroupCache cache;
  FilterGroup group = groupOf(a, 7);
  group.whole = true;
  group.matrix.tx = 3;
  group.matrix.ty = 4;
  cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));

  FilterGroup moved = group;
  moved.matrix.tx = 5.25;
  moved.matrix.ty = -6;
  moved.bounds = {2, -10, 17, 16};  // the walk's bounds for the new place are not used
  const auto placed = cache.find(moved);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->area, openfl::geom::Rectangle(2.25, -10, 16, 16));
  EXPECT_EQ(cache.moved(), 1u);
  EXPECT_EQ(cache.find(group)->area, group.bounds) << "back where it was drawn";

  FilterGroup turned = moved;
  turned.matrix.b = 0.5;
  EXPECT_FALSE(cache.find(turned)) << "turned: filtered anew";

  FilterGroup cut = group;
  cut.whole = false;
  cache.keep(cut, std::make_unique<GlFilterSurface>(16, 16));
  EXPECT_FALSE(cache.find(moved)) << "part of it lay off the target: it cannot move";
}

TEST(GlGroupCache, StaysUnderItsCapOldestFirst) {
  OffscreenGl gl;
  openfl::display::Shape a, b, c;
  // Two 16x16 pictures fit, three do not.
  const std::size_t picture = GlFilterSurface(16, 16).bytes();
  GlGroupCache cache(2 * picture);
  cache.keep(groupOf(a, 1), std::make_unique<GlFilterSurface>(16, 16));
  cache.keep(groupOf(b, 2), std::make_unique<GlFilterSurface>(16, 16));
  ASSERT_TRUE(cache.find(groupOf(a, 1)));  // a is now the newer
  cache.keep(groupOf(c, 3), std::make_unique<GlFilterSurface>(16, 16));
  EXPECT_EQ(cache.bytes(), 2 * picture);
  EXPECT_TRUE(cache.find(groupOf(a, 1)));
  EXPECT_FALSE(cache.find(groupOf(b, 2)));
  EXPECT_TRUE(cache.find(groupOf(c, 3)));
  cache.keep(groupOf(a, 1), std::make_unique<GlFilterSurface>(64, 64));
  EXPECT_FALSE(cache.find(groupOf(a, 1))) << "a picture larger than the cap is not kept";
}

}  // namespace
}  // namespace vesk::test
