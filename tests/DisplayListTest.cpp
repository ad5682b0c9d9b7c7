// The container rules of the display list, with the events they send, and the
// geometry read back from display objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "openfl/display/Bitmap.h"
#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace {

using openfl::display::DisplayObject;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::events::Event;

// Returns a new sprite under shared ownership, as addChild takes one; the tests use short names so
// names() can spell out the child order.
std::shared_ptr<Sprite> named(const std::string& name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  return sprite;
}

// Joins child names from index 0 upward, so "bca" means b is at index 0 and a is last, on top.
std::string names(const Sprite& parent) {
  std::string out;
  for (const auto& child : parent.children()) out += child->name;
  return out;
}

// Valid positions run from 0 to numChildren inclusive; with three children, index 3 appends, while
// 4 or -1 throws and leaves both the list and x's parent untouched.
TEST(DisplayListTest, AddChildAtIndexes) {
  struct Case {
    int index;
    std::string order;  // after adding "x" to "abc"
    std::string error;
  };
  const std::vector<Case> cases = {
      {0, "xabc", "no error"},
      {1, "axbc", "no error"},
      {3, "abcx", "no error"},
      {4, "abc", "Invalid index position 4"},
      {-1, "abc", "Invalid index position -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Sprite parent;
    // Rebuilt for each case so every insertion starts from "abc".
    for (const char* name : {"a", "b", "c"}) parent.addChild(named(name));
    auto x = named("x");
    EXPECT_EQ(errorOf([&] { parent.addChildAt(x, c.index); }), c.error);
    EXPECT_EQ(names(parent), c.order);
    // The parent link is set only when the insertion succeeded.
    EXPECT_EQ(x->parent(), c.error == "no error" ? &parent : nullptr);
  }
}

TEST(DisplayListTest, AddingTakesTheChildFromItsOldParentAndReAddingMovesIt) {
  Sprite first, second;
  auto a = named("a"), b = named("b"), c = named("c");
  first.addChild(a);
  first.addChild(b);
  second.addChild(c);
  // Adding a to second takes it out of first with no explicit removeChild, leaving "b".
  second.addChild(a);
  EXPECT_EQ(names(first), "b");
  EXPECT_EQ(names(second), "ca");
  EXPECT_EQ(a->parent(), &second);

  second.addChild(c);  // already a child: moves on top
  EXPECT_EQ(names(second), "ac");
  // addChildAt on a current child moves it to that index rather than adding it twice, so "ac"
  // becomes "ca".
  second.addChildAt(c, 0);
  EXPECT_EQ(names(second), "ca");
}

TEST(DisplayListTest, LookupsAndRemoval) {
  Sprite parent;
  auto a = named("a"), b = named("b"), c = named("c"), stranger = named("s");
  for (auto& each : {a, b, c}) parent.addChild(each);

  EXPECT_EQ(parent.numChildren(), 3);
  EXPECT_EQ(parent.getChildAt(1), b);
  // Out-of-range reads return null rather than throwing, unlike addChildAt.
  EXPECT_EQ(parent.getChildAt(3), nullptr);
  EXPECT_EQ(parent.getChildAt(-1), nullptr);
  EXPECT_EQ(parent.getChildByName("c"), c);
  EXPECT_EQ(parent.getChildByName("nobody"), nullptr);
  EXPECT_EQ(parent.getChildIndex(c.get()), 2);
  EXPECT_EQ(parent.getChildIndex(stranger.get()), -1);

  // a is taken out of "abc" and put back at index 2, giving "bca".
  parent.setChildIndex(a, 2);
  EXPECT_EQ(names(parent), "bca");
  parent.setChildIndex(a, 3);  // outside: ignored
  EXPECT_EQ(names(parent), "bca");

  EXPECT_EQ(parent.removeChildAt(0), b);
  // Past the end, removeChildAt returns null, whereas removeChild of a non-child throws.
  EXPECT_EQ(parent.removeChildAt(5), nullptr);
  EXPECT_EQ(parent.removeChild(a), a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(errorOf([&] { parent.removeChild(stranger); }),
            "The supplied DisplayObject must be a child of the caller.");
  EXPECT_EQ(names(parent), "c");
}

// contains counts the object itself and descendants at any depth; addChild refuses a child that
// contains the parent, including the parent itself, and refuses null.
TEST(DisplayListTest, ContainsAndCyclesAreRefused) {
  auto root = named("root"), mid = named("mid"), leaf = named("leaf");
  root->addChild(mid);
  mid->addChild(leaf);
  EXPECT_TRUE(root->contains(root.get()));
  EXPECT_TRUE(root->contains(leaf.get()));
  EXPECT_FALSE(leaf->contains(root.get()));

  const std::string cycle =
      "An object cannot be added as a child of itself or one of its children (or children's children, etc.).";
  EXPECT_EQ(errorOf([&] { leaf->addChild(root); }), cycle);
  EXPECT_EQ(errorOf([&] { mid->addChild(mid); }), cycle);
  EXPECT_EQ(errorOf([&] { mid->addChild(nullptr); }), "Parameter child must be non-null.");
  // The refused calls left no child on leaf.
  EXPECT_EQ(names(*leaf), "");
}

// ADDED and REMOVED bubble from the child through p to grand, with target() still the child; the
// child's own REMOVED listener runs while parent() is still set, so removal is announced before
// the link is cut.
TEST(DisplayListTest, AddedAndRemovedBubbleToTheParents) {
  Sprite grand;
  auto parent = named("p");
  grand.addChild(parent);
  std::vector<std::string> seen;
  for (const char* type : {Event::ADDED, Event::REMOVED}) {
    grand.addEventListener(type, [&](Event& event) {
      seen.push_back(std::string(event.type()) + ":" + static_cast<DisplayObject*>(event.target())->name);
    });
  }
  auto child = named("c");
  child->addEventListener(Event::REMOVED, [&](Event&) { seen.push_back(child->parent() ? "still in" : "out"); });
  parent->addChild(child);
  parent->removeChild(child);
  EXPECT_EQ(seen, (std::vector<std::string>{"added:c", "still in", "removed:c"}));
}

// Destroying the parent clears the parent link of any child still held elsewhere, so parent() does
// not dangle.
TEST(DisplayListTest, AChildOutlivingItsParentForgetsIt) {
  auto child = named("c");
  {
    Sprite parent;
    parent.addChild(child);
  }
  EXPECT_EQ(child->parent(), nullptr);
}

// setAlpha clamps into 0..1: -1 reads back 0 and 2 reads back 1.
TEST(DisplayListTest, AlphaIsClamped) {
  struct Case {
    double set, read;
  };
  for (const auto& c : std::vector<Case>{{0.5, 0.5}, {-1, 0}, {2, 1}, {1, 1}, {0, 0}}) {
    Shape shape;
    shape.setAlpha(c.set);
    EXPECT_EQ(shape.alpha(), c.read) << c.set;
  }
}

// With scaleX 2, scaleY 1 and rotation 90, the matrix is a = 2cos90 = 0, b = 2sin90 = 2, c =
// -sin90 = -1, and tx is x.
TEST(DisplayListTest, TransformPropertiesAndMatrixAgree) {
  Shape shape;
  shape.setX(10);
  shape.setY(20);
  shape.setScaleX(2);
  shape.setRotation(90);
  EXPECT_NEAR(shape.matrix().a, 0, 1e-12);
  EXPECT_NEAR(shape.matrix().b, 2, 1e-12);
  EXPECT_NEAR(shape.matrix().c, -1, 1e-12);
  EXPECT_EQ(shape.matrix().tx, 10);

  shape.setRotation(270);
  // Rotation is read back normalised, so a set value of 270 reads -90.
  EXPECT_DOUBLE_EQ(shape.rotation(), -90);

  // The matrix is {a, b, c, d, tx, ty}: scaleX = sqrt(0 + 9) = 3 from a and b, scaleY = sqrt(9 +
  // 0) = 3 from c and d, and rotation -90 from b = -3 with a = 0.
  shape.transform().setMatrix({0, -3, 3, 0, 5, 6});
  EXPECT_DOUBLE_EQ(shape.scaleX(), 3);
  EXPECT_DOUBLE_EQ(shape.scaleY(), 3);
  EXPECT_DOUBLE_EQ(shape.rotation(), -90);
  EXPECT_EQ(shape.x(), 5);
}

// Invisible children count too: left spans 0..10 and the hidden right 30..40 horizontally, and
// right is 20 tall, giving 40 by 20.
TEST(DisplayListTest, SizeCoversAllChildrenHiddenOrNot) {
  Sprite parent;
  auto left = std::make_shared<Shape>();
  left->graphics().beginFill(0xFF0000);
  left->graphics().drawRect(0, 0, 10, 10);
  auto right = std::make_shared<Shape>();
  right->graphics().beginFill(0x00FF00);
  right->graphics().drawRect(0, 0, 10, 20);
  right->setX(30);
  right->visible = false;
  parent.addChild(left);
  parent.addChild(right);
  EXPECT_DOUBLE_EQ(parent.width(), 40);
  EXPECT_DOUBLE_EQ(parent.height(), 20);

  // Width is measured in the parent's own space, so scaleX 0.5 halves it to 20; setWidth(80) sets
  // scaleX to 80 / 40 = 2 from the unscaled width.
  parent.setScaleX(0.5);
  EXPECT_DOUBLE_EQ(parent.width(), 20);
  parent.setWidth(80);
  EXPECT_DOUBLE_EQ(parent.scaleX(), 2);
}

// holder maps local (x, y) to (100 + 2x, 50 + 2y): the ring's bounds in root start at 100 and are
// 2 * 20 = 40 wide, and local (5, 5) becomes global (110, 60).
TEST(DisplayListTest, BoundsHitTestsAndCoordinateSpaces) {
  Sprite root;
  auto holder = std::make_shared<Sprite>();
  holder->setX(100);
  holder->setY(50);
  holder->setScaleX(2);
  holder->setScaleY(2);
  auto ring = std::make_shared<Shape>();
  // A 20x20 square with a 10x10 hole in the middle (even-odd).
  ring->graphics().beginFill(0);
  ring->graphics().drawRect(0, 0, 20, 20);
  ring->graphics().drawRect(5, 5, 10, 10);
  ring->graphics().endFill();
  holder->addChild(ring);
  root.addChild(holder);

  auto bounds = ring->getBounds(&root);
  EXPECT_DOUBLE_EQ(bounds.x, 100);
  EXPECT_DOUBLE_EQ(bounds.width, 40);
  auto global = ring->localToGlobal({5, 5});
  EXPECT_DOUBLE_EQ(global.x, 110);
  EXPECT_DOUBLE_EQ(global.y, 60);
  auto local = ring->globalToLocal({110, 60});
  EXPECT_DOUBLE_EQ(local.x, 5);

  struct Case {
    double x, y;
    bool shape, hit;
  };
  // With shape false only the bounds 100..140 count; with shape true the filled area counts, so
  // (120, 70), local (10, 10), is inside the bounds but in the hole.
  const std::vector<Case> cases = {
      {105, 55, false, true}, {105, 55, true, true},   // on the ring
      {120, 70, false, true}, {120, 70, true, false},  // in the hole: only the bounds hold it
      {99, 55, false, false}, {141, 55, true, false},  // outside
  };
  for (const auto& c : cases) EXPECT_EQ(ring->hitTestPoint(c.x, c.y, c.shape), c.hit) << c.x << "," << c.y << c.shape;
}

TEST(DisplayListTest, ConcatenatedColourTransformAppliesTheChildFirst) {
  Sprite parent;
  auto child = std::make_shared<Shape>();
  parent.addChild(child);
  parent.setColorTransform({0.5, 1, 1, 1, 10, 0, 0, 0});
  child->setColorTransform({1, 1, 1, 1, 100, 0, 0, 0});
  // Alpha is folded into the concatenated transform: both multipliers are 1, so the child's alpha
  // 0.5 shows up as alphaMultiplier 0.5.
  child->setAlpha(0.5);
  auto ct = child->concatenatedColorTransform();
  EXPECT_DOUBLE_EQ(ct.redMultiplier, 0.5);
  EXPECT_DOUBLE_EQ(ct.redOffset, 60);  // (c + 100) * 0.5 + 10
  EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 0.5);
}

}  // namespace
