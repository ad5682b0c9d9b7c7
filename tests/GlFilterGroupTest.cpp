// Filter groups through the GL drawer: filtered objects against the software
// renderer (the CPU reference), and cacheAsBitmap pictures reused while nothing
// inside changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

}  // namespace
