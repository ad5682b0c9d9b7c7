/*
 * Exercises Graphics through table-driven GoogleTest cases that each draw into a fresh Graphics
 * and then check bounds(), hitTestFill(), or the ordered parts() list. That list holds variants of
 * GraphicsFillPart and GraphicsStrokePart, and kinds() reduces it to a string such as "LFLL" so
 * tests can check order. Other tests read stored styles back to check how gradient stops and line
 * settings are clamped or defaulted. The last test checks that shape commands end their path where
 * it began.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "lime/graphics/Image.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Graphics.h"

using openfl::display::CapsStyle;
using openfl::display::GradientType;
using openfl::display::Graphics;
using openfl::display::GraphicsFillPart;
using openfl::display::GraphicsGradientFill;
using openfl::display::GraphicsPath;
using openfl::display::GraphicsSolidFill;
using openfl::display::GraphicsStrokePart;
using openfl::display::JointStyle;
using openfl::geom::Rectangle;

namespace {

// One bounds scenario: a label shown through SCOPED_TRACE, a callback that draws on an empty
// Graphics, and the rectangle bounds() must return. Empty braces give a default-constructed
// Rectangle.
struct BoundsCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  Rectangle expected;
};

TEST(GraphicsTest, BoundsCoverFillsExactlyAndLinesByHalfTheirThickness) {
  const std::vector<BoundsCase> cases = {
      {"nothing drawn", [](Graphics&) {}, {}},
      {"moves only", [](Graphics& g) { g.moveTo(40, 40); }, {}},
      {"fill without line",
       [](Graphics& g) {
         g.beginFill(0xFF0000);
         g.drawRect(10, 20, 30, 40);
       },
       {10, 20, 30, 40}},
      // The control point (50, 100) lies outside; the curve's lowest point is y = 50.
      {"curve by its extremum",
       [](Graphics& g) {
         g.beginFill(0);
         g.moveTo(0, 0);
         // The curve is quadratic, so y(t) = 2t(1-t)·100, and its peak at t = 0.5 is 50. Bounds
         // that used the control point would give a height of 100 instead.
         g.curveTo(50, 100, 100, 0);
       },
       {0, 0, 100, 50}},
      {"circle",
       [](Graphics& g) {
         g.beginFill(0);
         // Centre (10, 10) and radius 5 span 5..15 on both axes.
         g.drawCircle(10, 10, 5);
       },
       {5, 5, 10, 10}},
      {"line widened by half its thickness",
       [](Graphics& g) {
         // Half of 10 is added on every side, the ends included: x runs -5..105 and y runs -5..5.
         g.lineStyle(10);
         g.moveTo(0, 0);
         g.lineTo(100, 0);
       },
       {-5, -5, 110, 10}},
      {"hairline as one pixel",
       [](Graphics& g) {
         // Thickness 0 is measured as 1, so half a pixel pads each side of the 0..20 segment.
         g.lineStyle(0);
         g.moveTo(0, 0);
         g.lineTo(0, 20);
       },
       {-0.5, -0.5, 1, 21}},
      {"a far move before the drawing does not count",
       [](Graphics& g) {
         g.moveTo(-500, -500);
         g.beginFill(0);
         g.drawRect(0, 0, 10, 10);
       },
       {0, 0, 10, 10}},
      {"fill and line together",
       [](Graphics& g) {
         g.beginFill(0);
         g.drawRect(0, 0, 10, 10);
         g.endFill();
         // The 2-thick line covers x 19..31 and y 4..6, and its union with the 0..10 square gives
         // a width of 31 and a height of 10.
         g.lineStyle(2);
         g.moveTo(20, 5);
         g.lineTo(30, 5);
       },
       {0, 0, 31, 10}},
      {"cleared",
       [](Graphics& g) {
         g.beginFill(0);
         g.drawRect(0, 0, 10, 10);
         g.clear();
       },
       {}},
  };
  // Each case gets its own Graphics, so no pen position or style carries over. The 1e-9 tolerance
  // absorbs floating rounding from curve extrema.
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    c.draw(g);
    Rectangle r = g.bounds();
    EXPECT_NEAR(r.x, c.expected.x, 1e-9);
    EXPECT_NEAR(r.y, c.expected.y, 1e-9);
    EXPECT_NEAR(r.width, c.expected.width, 1e-9);
    EXPECT_NEAR(r.height, c.expected.height, 1e-9);
  }
}

struct HitCase {
  double x, y;
  bool hit;
};

TEST(GraphicsTest, HitTestFollowsTheEvenOddRuleOfEachFill) {
  Graphics g;
  // A frame: the inner square is a hole of the same fill.
  g.beginFill(0x00FF00);
  g.drawRect(0, 0, 40, 40);
  // Both rectangles belong to one fill, so under even-odd a point inside both is crossed twice and
  // counts as outside.
  g.drawRect(10, 10, 20, 20);
  g.endFill();
  // A second fill over the hole's corner counts on its own.
  g.beginFill(0x0000FF);
  g.drawRect(25, 25, 30, 30);
  // A half disc closed by the fill: a curve edge.
  g.beginFill(0xFF0000);
  g.moveTo(100, 0);
  g.curveTo(150, 100, 200, 0);
  g.endFill();
  // A line alone encloses nothing.
  g.lineStyle(10);
  g.moveTo(300, 0);
  g.lineTo(400, 0);

  // For the red curve, x(t) = 100 + 100t and y(t) = 200t(1-t). At x = 110, t = 0.1 and the edge is
  // at y = 18, so (110, 5) is inside. At x = 101, the edge is at about 1.98, so (101, 30) is
  // outside. (350, 0) lies on the line only, and lines never hit.
  const std::vector<HitCase> cases = {
      {5, 5, true},    {20, 20, false},  {27, 27, true}, {50, 50, true},   {-1, 5, false},
      {150, 45, true}, {150, 55, false}, {110, 5, true}, {101, 30, false}, {350, 0, false},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(g.hitTestFill(c.x, c.y), c.hit) << c.x << "," << c.y;
  }
}

// Kinds of the parts in order: 'F' for a fill, 'L' for a line.
std::string kinds(const Graphics& g) {
  std::string out;
  // Walks parts() in stored order and maps each variant to 'F' or 'L' by which type it holds.
  for (const auto& part : g.parts()) out += std::holds_alternative<GraphicsFillPart>(part) ? 'F' : 'L';
  return out;
}

TEST(GraphicsTest, LinesDrawnDuringAFillComeAfterIt) {
  Graphics g;
  g.lineStyle(1);
  g.moveTo(0, 0);
  g.lineTo(10, 0);
  g.beginFill(0xFF0000);
  g.lineTo(10, 10);
  g.lineStyle(2, 0x00FF00);
  g.lineTo(0, 10);
  g.endFill();
  // The first segment is a line part before the fill. The two lines drawn during the fill follow
  // it, split in two because lineStyle changed.
  EXPECT_EQ(kinds(g), "LFLL");
  // The fill starts at the pen, where the first line ended.
  const auto& fill = std::get<GraphicsFillPart>(g.parts()[1]);
  // The path starts with the x of its first point, the pen at (10, 0).
  EXPECT_EQ(fill.path.data().front(), 10);
  // endFill's closing segment is drawn with the line style of the time.
  const auto& last = std::get<GraphicsStrokePart>(g.parts()[3]);
  EXPECT_EQ(last.stroke.thickness, 2);
  const std::vector<double> lastData = last.path.data();
  ASSERT_GE(lastData.size(), 2u);
  // The closing segment runs back to the fill's start (10, 0), so the final x,y pair is 10, 0.
  EXPECT_EQ(lastData[lastData.size() - 2], 10);
  EXPECT_EQ(lastData[lastData.size() - 1], 0);
}

TEST(GraphicsTest, StylesThatDrawNothingLeaveNoParts) {
  Graphics g;
  g.beginFill(0xFF0000);
  g.endFill();
  g.lineStyle(3);
  g.lineStyle();  // no line from here on
  g.moveTo(0, 0);
  g.lineTo(10, 10);
  g.beginGradientFill(GradientType::LINEAR, {}, {}, {});  // no colours: no fill
  g.lineTo(20, 0);
  // A null bitmap, like an empty gradient or lineStyle() with no thickness, ends the current style
  // without starting a drawable one.
  g.beginBitmapFill(nullptr);
  g.lineTo(30, 0);
  EXPECT_EQ(kinds(g), "");
  // No fill part was stored, so no point can hit.
  EXPECT_FALSE(g.hitTestFill(15, 2));

  g.lineStyle(1);
  g.lineTo(40, 0);
  g.clear();  // forgets the line style too
  // After clear() there is no line style, so this segment adds nothing.
  g.lineTo(50, 0);
  EXPECT_TRUE(g.empty());
}

TEST(GraphicsTest, GradientStopsAreCompletedAndKeptInOrder) {
  struct Case {
    const char* name;
    std::vector<double> alphas;
    std::vector<int> ratios;
    std::vector<double> expectedAlphas;
    std::vector<int> expectedRatios;
  };
  // Missing alphas become 1, and missing ratios become index × 85 for these three stops. In the
  // last case, 2 clamps to 1, -1 to 0 and NaN to 1. Ratio 300 clamps to 255, and 100 and -5 are
  // raised to 255 so the stops never decrease.
  const std::vector<Case> cases = {
      {"missing alphas and ratios", {}, {}, {1, 1, 1}, {0, 85, 170}},
      {"some given", {0.5}, {10}, {0.5, 1, 1}, {10, 85, 170}},
      {"out of range and backwards", {2, -1, NAN}, {300, 100, -5}, {1, 0, 1}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    g.beginGradientFill(GradientType::RADIAL, {0x1FF0000, 0x00FF00, 0x0000FF}, c.alphas, c.ratios);
    g.drawRect(0, 0, 1, 1);
    ASSERT_EQ(kinds(g), "F");
    const auto& fill = std::get<GraphicsGradientFill>(std::get<GraphicsFillPart>(g.parts()[0]).fill);
    // Colours keep only their low 24 bits, so 0x1FF0000 is stored as 0xFF0000.
    EXPECT_EQ(fill.colors, (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(fill.alphas, c.expectedAlphas);
    EXPECT_EQ(fill.ratios, c.expectedRatios);
  }
}

TEST(GraphicsTest, LineStyleDefaultsAndLimits) {
  Graphics g;
  // Thickness 300 is capped at 255. The nullopt caps and joints fall back to ROUND, and a NaN
  // miter limit becomes 3.
  g.lineStyle(300, 0xABCDEF, 0.5, false, openfl::display::LineScaleMode::NONE, std::nullopt, std::nullopt, NAN);
  g.lineTo(1, 1);
  const auto& stroke = std::get<GraphicsStrokePart>(g.parts()[0]).stroke;
  EXPECT_EQ(stroke.thickness, 255);
  EXPECT_EQ(stroke.caps, CapsStyle::ROUND);
  EXPECT_EQ(stroke.joints, JointStyle::ROUND);
  EXPECT_EQ(stroke.miterLimit, 3);
  EXPECT_EQ(stroke.alpha, 0.5);
}

TEST(GraphicsTest, ShapesCloseWhereTheyBegin) {
  struct Case {
    const char* name;
    std::function<void(Graphics&)> draw;
    Rectangle box;
  };
  const std::vector<Case> cases = {
      {"rect", [](Graphics& g) { g.drawRect(5, 5, 10, 20); }, {5, 5, 10, 20}},
      {"negative rect", [](Graphics& g) { g.drawRect(15, 25, -10, -20); }, {5, 5, 10, 20}},
      {"ellipse", [](Graphics& g) { g.drawEllipse(0, 0, 40, 20); }, {0, 0, 40, 20}},
      {"round rect", [](Graphics& g) { g.drawRoundRect(0, 0, 40, 20, 10); }, {0, 0, 40, 20}},
      {"round rect, corners clamped", [](Graphics& g) { g.drawRoundRect(0, 0, 40, 20, 100, 100); }, {0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    g.beginFill(0);
    c.draw(g);
    // beginFill makes the first part a fill, so reading the variant as GraphicsFillPart is valid.
    const GraphicsPath& path = std::get<GraphicsFillPart>(g.parts()[0]).path;
    const auto& d = path.data();
    // The last x,y pair equals the first one, which is what closing means here.
    EXPECT_NEAR(d[d.size() - 2], d[0], 1e-9);
    EXPECT_NEAR(d[d.size() - 1], d[1], 1e-9);
    Rectangle r = g.bounds();
    EXPECT_NEAR(r.x, c.box.x, 1e-9);
    EXPECT_NEAR(r.y, c.box.y, 1e-9);
    EXPECT_NEAR(r.width, c.box.width, 1e-9);
    EXPECT_NEAR(r.height, c.box.height, 1e-9);
    // The middle is inside.
    EXPECT_TRUE(g.hitTestFill(c.box.x + c.box.width / 2, c.box.y + c.box.height / 2));
  }
}

}  // namespace
