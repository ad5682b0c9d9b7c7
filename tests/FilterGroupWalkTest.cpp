// The display-list walk hands objects with filters or cacheAsBitmap to drawers as
// filter groups: bounds grown by the filters, colour transforms split at the group,
// the inside skipped when the drawer keeps the picture, and a content key that
// changes exactly when something inside does.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/text/TextField.h"

namespace {

using openfl::_internal::renderer::DisplayListDrawer;
using openfl::_internal::renderer::DisplayListWalk;
using openfl::_internal::renderer::DrawState;
using openfl::_internal::renderer::FilterGroup;
using openfl::display::BlendMode;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::geom::Rectangle;

class RecordingDrawer : public DisplayListDrawer {
 public:
  void drawGraphics(const openfl::display::Graphics&, const DrawState& state) override { drawings.push_back(state); }
  void drawBitmap(const openfl::display::Bitmap&, const DrawState& state) override { drawings.push_back(state); }
  void drawTextField(const openfl::text::TextField&, const DrawState& state) override { drawings.push_back(state); }
  void beginLayer(BlendMode, bool) override { steps.push_back("layer"); }
  void beginMask() override { steps.push_back("mask"); }
  void endLayer(BlendMode, bool) override { steps.push_back("/layer"); }
  bool beginFilterGroup(const FilterGroup& group) override {
    steps.push_back("group");
    groups.push_back(group);
    return !keepsPictures;
  }
  void endFilterGroup(const FilterGroup&) override { steps.push_back("/group"); }
  Rectangle targetArea() const override { return {0, 0, 100, 100}; }
  bool keepsGroups() const override { return true; }

  bool keepsPictures = false;
  std::vector<std::string> steps;
  std::vector<FilterGroup> groups;
  std::vector<DrawState> drawings;
};

std::shared_ptr<Shape> square(double x, double y, double size) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0xFF0000);
  shape->graphics().drawRect(x, y, size, size);
  shape->graphics().endFill();
  return shape;
}

RecordingDrawer walk(const openfl::display::DisplayObject& root, bool keepsPictures = false) {
  RecordingDrawer drawer;
  drawer.keepsPictures = keepsPictures;
  DisplayListWalk::walk(root, {}, drawer);
  return drawer;
}

TEST(FilterGroupWalk, BoundsGrowByTheFiltersAndColourTransformsSplitAtTheGroup) {
  auto shape = square(10, 10, 10);
  // A box of 4 spreads 2 pixels; the shadow's 3 pixels to the right add on that side.
  shape->filters = {std::make_shared<openfl::filters::BlurFilter>(4, 4, 1),
                    std::make_shared<openfl::filters::DropShadowFilter>(3, 0, 0, 1, 0, 0)};
  shape->setAlpha(0.8);
  auto root = std::make_shared<Sprite>();
  root->addChild(shape);
  root->setAlpha(0.5);

  RecordingDrawer drawer = walk(*root);
  ASSERT_EQ(drawer.steps, (std::vector<std::string>{"group", "/group"}));
  const FilterGroup& group = drawer.groups[0];
  EXPECT_EQ(group.object, shape.get());
  ASSERT_EQ(group.plan.steps().size(), 2u);
  // The square with 2 pixels for antialiasing, then the filters' reach.
  EXPECT_EQ(group.bounds, Rectangle(6, 6, 18 + 3, 18));
  EXPECT_DOUBLE_EQ(group.colorTransform.alphaMultiplier, 0.5);
  // The root sprite's own (empty) drawing, then the square's.
  ASSERT_EQ(drawer.drawings.size(), 2u);
  EXPECT_DOUBLE_EQ(drawer.drawings[1].colorTransform.alphaMultiplier, 0.8);
}

TEST(FilterGroupWalk, CacheAsBitmapAloneMakesAGroupWithoutFiltersInsideItsBlendLayer) {
  auto sprite = std::make_shared<Sprite>();
  sprite->addChild(square(0, 0, 10));
  sprite->cacheAsBitmap = true;
  sprite->blendMode = BlendMode::MULTIPLY;
  RecordingDrawer drawer = walk(*sprite);
  EXPECT_EQ(drawer.steps, (std::vector<std::string>{"layer", "group", "/group", "/layer"}));
  EXPECT_TRUE(drawer.groups[0].plan.empty());
  EXPECT_NE(drawer.groups[0].contentKey, 0u);
}

TEST(FilterGroupWalk, AKeptPictureSkipsTheInsideAndAGroupOffTheTargetIsNotDrawn) {
  auto sprite = std::make_shared<Sprite>();
  sprite->addChild(square(0, 0, 10));
  sprite->cacheAsBitmap = true;
  RecordingDrawer kept = walk(*sprite, true);
  EXPECT_EQ(kept.steps, (std::vector<std::string>{"group", "/group"}));
  EXPECT_TRUE(kept.drawings.empty());

  sprite->setX(500);
  EXPECT_TRUE(walk(*sprite).steps.empty());
}

TEST(FilterGroupWalk, AHugeBlurIsCutToWhatCanReachTheTarget) {
  auto shape = square(40, 40, 10);
  shape->filters = {std::make_shared<openfl::filters::BlurFilter>(1e4, std::numeric_limits<double>::infinity(), 15)};
  RecordingDrawer drawer = walk(*shape);
  ASSERT_EQ(drawer.groups.size(), 1u);
  const Rectangle& bounds = drawer.groups[0].bounds;
  // Reach at most one target size each side.
  EXPECT_GE(bounds.x, -100);
  EXPECT_LE(bounds.right(), 200);
  EXPECT_GE(bounds.y, -100);
  EXPECT_LE(bounds.bottom(), 200);
}

// Whole: nothing of the object lies off the target, so its picture may be moved.
TEST(FilterGroupWalk, AGroupIsWholeWhileAllOfItLiesOnTheTarget) {
  auto shape = square(0, 0, 10);
  shape->filters = {std::make_shared<openfl::filters::BlurFilter>(4, 4, 1)};
  struct Case {
    double x, y;
    bool whole;
  };
  for (const Case& c :
       {Case{10, 10, true}, Case{88, 50, true}, Case{89.5, 50, false}, Case{-3, 50, false}, Case{50, 95, false}}) {
    shape->setX(c.x);
    shape->setY(c.y);
    RecordingDrawer drawer = walk(*shape);
    ASSERT_EQ(drawer.groups.size(), 1u);
    EXPECT_EQ(drawer.groups[0].whole, c.whole) << c.x << "," << c.y;
  }
}

TEST(FilterGroupWalk, TheContentKeyChangesExactlyWhenSomethingInsideDoes) {
  auto child = square(0, 0, 10);
  auto sprite = std::make_shared<Sprite>();
  sprite->addChild(child);
  sprite->cacheAsBitmap = true;
  auto key = [&] { return walk(*sprite).groups.at(0).contentKey; };

  const auto first = key();
  EXPECT_EQ(key(), first) << "nothing changed";
  // The group's own placement is compared apart, by its matrix.
  sprite->setX(5);
  EXPECT_EQ(key(), first);

  child->setX(1);
  const auto moved = key();
  EXPECT_NE(moved, first);
  child->graphics().lineTo(3, 3);
  child->graphics().lineStyle(1);
  child->graphics().lineTo(5, 5);
  const auto redrawn = key();
  EXPECT_NE(redrawn, moved);
  child->visible = false;
  EXPECT_NE(key(), redrawn);
  child->visible = true;
  child->filters = {std::make_shared<openfl::filters::BlurFilter>()};
  EXPECT_NE(key(), redrawn);

  // The filters' sizes on the target follow the screen's scale.
  RecordingDrawer zoomed;
  DisplayListWalk::walk(*sprite, openfl::geom::Matrix(2, 0, 0, 2, 0, 0), zoomed);
  EXPECT_NE(zoomed.groups.at(0).contentKey, key());

  // Text changes without telling: a group holding a field is never kept.
  sprite->addChild(std::make_shared<openfl::text::TextField>());
  EXPECT_EQ(key(), 0u);
}

}  // namespace
