// Filter groups through the GL drawer: filtered objects against the software
// renderer (the CPU reference), cacheAsBitmap and filtered pictures reused while
// nothing inside changes and the group only moves, and groups past the texture
// limit filtered at a lower resolution.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "openfl/_internal/renderer/gl/GlDisplayListDrawer.h"
#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "support/Pictures.h"

namespace {

using openfl::_internal::renderer::gl::GlDisplayListDrawer;
using openfl::_internal::renderer::gl::GlOffscreenRenderer;
using openfl::_internal::renderer::software::SoftwareRenderer;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::filters::BitmapFilter;

GlOffscreenRenderer& offscreen() {
  static GlOffscreenRenderer renderer;
  return renderer;
}

test::Picture drawGl(const openfl::display::DisplayObject& root, int width, int height) {
  GlOffscreenRenderer& gl = offscreen();
  gl.beginFrame(width, height, 0xFFFFFF);
  gl.drawDisplayList(root, {});
  gl.endFrame();
  EXPECT_EQ(gl.renderer().glErrors(), 0u) << "GL error 0x" << std::hex << gl.renderer().lastGlError();
  return {width, height, gl.pixels()};
}

test::Picture drawSoftware(const openfl::display::DisplayObject& root, int width, int height) {
  SoftwareRenderer software;
  software.beginFrame(width, height, 0xFFFFFF);
  software.drawDisplayList(root, {});
  software.endFrame();
  return test::Picture::of(software.surface());
}

std::shared_ptr<Shape> square(std::uint32_t colour, double x, double y, double size) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(colour);
  shape->graphics().drawRect(x, y, size, size);
  shape->graphics().endFill();
  return shape;
}

struct GroupCase {
  const char* name;
  std::function<std::shared_ptr<BitmapFilter>()> filter;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GlFilterGroups : public ::testing::TestWithParam<GroupCase> {};

// A square and a tilted, half-transparent one over it in a sprite that carries the
// filter, under a half-alpha, moved parent: against the software renderer, 3 of 255
// a channel (llvmpipe's bilinear weights, 8-bit copies in between).
TEST_P(GlFilterGroups, MatchTheSoftwareRenderer) {
  auto group = std::make_shared<Sprite>();
  group->addChild(square(0x3366CC, 14, 12, 16));
  auto tilted = square(0xFF8000, -5, -5, 10);
  tilted->setRotation(30);
  tilted->setX(28);
  tilted->setY(30);
  tilted->setAlpha(0.6);
  group->addChild(tilted);
  group->filters = {GetParam().filter()};
  auto root = std::make_shared<Sprite>();
  root->addChild(group);
  root->setAlpha(0.75);
  root->setX(4);
  root->setY(2);

  const test::Picture gl = drawGl(*root, 56, 56);
  const test::Picture software = drawSoftware(*root, 56, 56);
  std::string report;
  EXPECT_TRUE(test::agree(gl, software, std::string("gl_group_") + GetParam().name, 3, 0.5, 0, report)) << report;
}

const GroupCase kGroupCases[] = {
    {"blur", [] { return std::make_shared<openfl::filters::BlurFilter>(6, 3, 2); }},
    {"shadow_down_right", [] { return std::make_shared<openfl::filters::DropShadowFilter>(6, 60, 0, 1, 4, 4, 1, 1); }},
    {"shadow_up_hidden",
     [] {
       return std::make_shared<openfl::filters::DropShadowFilter>(5, -90, 0xFF0000, 1, 2, 2, 1, 1, false, false, true);
     }},
    {"inner_shadow", [] { return std::make_shared<openfl::filters::DropShadowFilter>(4, 45, 0, 1, 4, 4, 1, 1, true); }},
    {"glow_knockout",
     [] { return std::make_shared<openfl::filters::GlowFilter>(0x00AA00, 1, 8, 8, 2, 1, false, true); }},
    {"inner_glow", [] { return std::make_shared<openfl::filters::GlowFilter>(0xFFFF00, 1, 6, 6, 2, 2, true); }},
    {"color_matrix", [] {
       return std::make_shared<openfl::filters::ColorMatrixFilter>(
           openfl::filters::ColorMatrixFilter::Matrix{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.5, 0});
     }}};

INSTANTIATE_TEST_SUITE_P(Gl, GlFilterGroups, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cacheAsBitmap sprite is drawn and filtered once while nothing inside it changes,
// and again when a child moves; its picture is the same either way.
TEST(GlFilterGroupCache, ACachedGroupIsRedrawnOnlyWhenSomethingInsideChanges) {
  auto moving = square(0xFF0000, 0, 0, 8);
  auto sprite = std::make_shared<Sprite>();
  sprite->addChild(square(0x0000FF, 10, 10, 16));
  sprite->addChild(moving);
  sprite->cacheAsBitmap = true;
  sprite->filters = {std::make_shared<openfl::filters::GlowFilter>(0x000000, 1, 4, 4, 1, 1)};
  auto root = std::make_shared<Sprite>();
  root->addChild(sprite);

  const test::Picture first = drawGl(*root, 40, 40);
  const auto* groups = offscreen().renderer().groups();
  ASSERT_NE(groups, nullptr);
  const std::size_t made = groups->made();
  const test::Picture second = drawGl(*root, 40, 40);
  EXPECT_EQ(groups->made(), made) << "nothing changed: the kept picture is drawn";
  EXPECT_EQ(second.pixels, first.pixels);

  moving->setX(20);
  const test::Picture moved = drawGl(*root, 40, 40);
  EXPECT_EQ(groups->made(), made + 1) << "a child moved: drawn again";
  EXPECT_EQ(moved.at(4, 4) & 0xFFFFFF, 0xFFFFFFu) << "the red square left its old place";
  EXPECT_EQ(moved.at(24, 4) & 0xFFFFFF, 0xFF0000u);
  std::string report;
  EXPECT_TRUE(test::agree(moved, drawSoftware(*root, 40, 40), "gl_cached_group_moved", 3, 0.5, 0, report)) << report;

  drawGl(*root, 40, 40);
  EXPECT_EQ(groups->made(), made + 1);
  // Taken off the list, its picture goes at the end of the next frame.
  root->removeChild(sprite);
  drawGl(*root, 40, 40);
  EXPECT_EQ(groups->size(), 0u);
}

// A filtered sprite that only moves, by whole pixels or by fractions, is drawn from
// its kept picture at its new place; turned, or changed inside, it is filtered anew.
// A picture cut at the target's edge cannot be moved. Every frame agrees with the
// software renderer. (Edges stay on quarter pixels: the raster cache places
// drawings to a quarter of a pixel. A picture moved by a fraction is read between
// its texels, which matches a fresh drawing where its edges lay on whole pixels: an
// edge already halfway across a pixel comes out softer.)
TEST(GlFilterGroupCache, AFilteredGroupThatOnlyMovesIsDrawnFromItsPicture) {
  auto inner = square(0xFF8000, 6, 6, 8);
  auto sprite = std::make_shared<Sprite>();
  sprite->addChild(square(0x3366CC, 0, 0, 16));
  sprite->addChild(inner);
  sprite->filters = {std::make_shared<openfl::filters::DropShadowFilter>(4, 45, 0, 1, 4, 4, 1, 1)};
  sprite->setX(10);
  sprite->setY(10);
  auto root = std::make_shared<Sprite>();
  root->addChild(sprite);
  drawGl(*root, 64, 64);
  const auto* groups = offscreen().renderer().groups();
  ASSERT_NE(groups, nullptr);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool filteredAnew;
  };
  const Step steps[] = {
      {"moved by whole pixels", [&] { sprite->setX(20), sprite->setY(14); }, false},
      {"moved by fractions", [&] { sprite->setX(23.5), sprite->setY(17.25); }, false},
      {"turned", [&] { sprite->setRotation(90); }, true},
      {"moved after turning", [&] { sprite->setX(24.5); }, false},
      {"a child moved", [&] { inner->setX(7); }, true},
      {"moved partly off the target", [&] { sprite->setX(70.5); }, false},
      {"changed there", [&] { inner->setX(6); }, true},
      {"moved back", [&] { sprite->setX(20); }, true},
  };
  for (const Step& step : steps) {
    const std::size_t made = groups->made();
    step.change();
    const test::Picture gl = drawGl(*root, 64, 64);
    EXPECT_EQ(groups->made() - made, step.filteredAnew ? 1u : 0u) << step.what;
    // Drawings that have just moved inside a group filtered anew may come from
    // pictures made for motion, placed to half a pixel; the next frame shows them
    // exact.
    std::string report;
    EXPECT_TRUE(test::agree(gl, drawSoftware(*root, 64, 64), std::string("gl_group_") + step.what, 48, 0.5, 0, report))
        << step.what << ": " << report;
    const test::Picture rested = drawGl(*root, 64, 64);
    EXPECT_TRUE(test::agree(rested, drawSoftware(*root, 64, 64), std::string("gl_group_rested_") + step.what, 3, 0.5, 0,
                            report))
        << step.what << " at rest: " << report;
  }
}

TEST(GlFilterGroupLimit, PicturesShrinkByPowersOfTwoToFitTheLimitAndTheTexelBudget) {
  struct Case {
    int width, height, limit, factor;
  };
  const int budgetSide = 1 << 12;  // kMostPictureTexels is its square
  for (const Case& c :
       {Case{100, 100, 100, 1}, Case{101, 100, 100, 2}, Case{100, 401, 100, 8}, Case{1 << 15, 10, (1 << 14) - 64, 4},
        Case{budgetSide, budgetSide, 1 << 14, 1}, Case{budgetSide + 1, budgetSide, 1 << 14, 2}, Case{0, 0, 16, 1},
        Case{std::numeric_limits<int>::max(), 1, 1, 1 << 30}}) {
    EXPECT_EQ(GlDisplayListDrawer::pictureShrink(c.width, c.height, c.limit), c.factor)
        << c.width << "x" << c.height << " within " << c.limit;
  }
}

// A group larger than the texture limit is filtered at a lower resolution and
// drawn stretched over its place: close to the full picture, without a GL error,
// and its kept picture no larger than the limit. A huge object with a huge blur and
// shadow is cut to what can reach the target first.
TEST(GlFilterGroupLimit, AGroupPastTheLimitIsFilteredAtALowerResolution) {
  struct LimitScope {
    explicit LimitScope(int side) { offscreen().renderer().limitGroupPictures(side); }
    ~LimitScope() { offscreen().renderer().limitGroupPictures(std::numeric_limits<int>::max()); }
  } limit(32);
  auto blurred = square(0x3366CC, 12, 12, 40);
  blurred->filters = {std::make_shared<openfl::filters::BlurFilter>(8, 8, 2)};
  auto root = std::make_shared<Sprite>();
  root->addChild(blurred);
  const test::Picture gl = drawGl(*root, 64, 64);
  std::string report;
  // Half the resolution: the square's sharp corners soften by a texel more.
  EXPECT_TRUE(test::agree(gl, drawSoftware(*root, 64, 64), "gl_group_past_the_limit", 24, 3, 0, report)) << report;
  const auto* groups = offscreen().renderer().groups();
  EXPECT_LE(groups->bytes(), std::size_t(32 * 32 * 8));

  auto huge = square(0x3366CC, -1e6, -1e6, 2e6 + 40);
  huge->filters = {std::make_shared<openfl::filters::BlurFilter>(1e4, 1e4, 15),
                   std::make_shared<openfl::filters::DropShadowFilter>(1e5, 45, 0, 1, 1e4, 1e4, 1, 15)};
  root->removeChild(blurred);
  root->addChild(huge);
  const test::Picture hugePicture = drawGl(*root, 64, 64);
  EXPECT_LE(groups->bytes(), std::size_t(32 * 32 * 8));
  // Cut at the target, the blur fades towards its edges (in the software renderer
  // too, by another amount); the middle shows the square.
  const test::Picture software = drawSoftware(*root, 64, 64);
  for (int channel = 0; channel < 24; channel += 8) {
    const int got = int(hugePicture.at(32, 32) >> channel & 0xFF), want = int(software.at(32, 32) >> channel & 0xFF);
    EXPECT_NEAR(got, want, 12) << "channel at bit " << channel;
  }
}

}  // namespace
