// Kept group pictures: reused while key, matrix and bounds hold; dropped when not
// asked for during a frame, and oldest first past the byte cap.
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
  EXPECT_EQ(cache.find(group), nullptr);
  cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));
  const GlFilterSurface* kept = cache.find(group);
  ASSERT_NE(kept, nullptr);
  cache.endFrame();
  EXPECT_EQ(cache.find(group), kept) << "same key, matrix and bounds";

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
    EXPECT_EQ(cache.find(changed), nullptr) << change.what;
    EXPECT_EQ(cache.find(group), nullptr) << change.what << ": the stale picture is gone";
  }
  cache.keep(groupOf(a, 0), std::make_unique<GlFilterSurface>(16, 16));
  EXPECT_EQ(cache.size(), 0u) << "a group without a key is never kept";

  cache.keep(group, std::make_unique<GlFilterSurface>(16, 16));
  cache.keep(groupOf(b, 9), std::make_unique<GlFilterSurface>(16, 16));
  cache.endFrame();
  EXPECT_NE(cache.find(group), nullptr);
  cache.endFrame();  // b was not drawn this frame
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find(groupOf(b, 9)), nullptr);
}

TEST(GlGroupCache, StaysUnderItsCapOldestFirst) {
  OffscreenGl gl;
  openfl::display::Shape a, b, c;
  // Two 16x16 pictures fit, three do not.
  GlGroupCache cache(2 * 16 * 16 * GlFilterSurface::kBytesPerTexel);
  cache.keep(groupOf(a, 1), std::make_unique<GlFilterSurface>(16, 16));
  cache.keep(groupOf(b, 2), std::make_unique<GlFilterSurface>(16, 16));
  ASSERT_NE(cache.find(groupOf(a, 1)), nullptr);  // a is now the newer
  cache.keep(groupOf(c, 3), std::make_unique<GlFilterSurface>(16, 16));
  EXPECT_EQ(cache.bytes(), std::size_t(2 * 16 * 16 * GlFilterSurface::kBytesPerTexel));
  EXPECT_NE(cache.find(groupOf(a, 1)), nullptr);
  EXPECT_EQ(cache.find(groupOf(b, 2)), nullptr);
  EXPECT_NE(cache.find(groupOf(c, 3)), nullptr);
  cache.keep(groupOf(a, 1), std::make_unique<GlFilterSurface>(64, 64));
  EXPECT_EQ(cache.find(groupOf(a, 1)), nullptr) << "a picture larger than the cap is not kept";
}

}  // namespace
}  // namespace vesk::test
