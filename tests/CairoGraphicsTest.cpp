/*
 * Renders Graphics command lists through CairoGraphics::render into fresh transparent ARGB32 image
 * surfaces and checks premultiplied pixels at chosen points. It covers fills, strokes, gradients,
 * line scaling, pixel hinting, bitmap fills and the bitmap surface cache. Each test builds a
 * Graphics, draws it into a Target that owns one surface, reads pixels back with Target::at and
 * compares them with near under a per-channel tolerance. Most tests walk a case table under
 * SCOPED_TRACE so a failure names its case, and probe pixels sit where coverage is whole rather
 * than on an antialiased edge.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lime/graphics/Image.h"
#include "openfl/_internal/renderer/cairo/CairoGraphics.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Graphics.h"

using openfl::_internal::renderer::cairo::CairoBitmapCache;
using openfl::_internal::renderer::cairo::CairoGraphics;
using openfl::display::CapsStyle;
using openfl::display::GradientType;
using openfl::display::Graphics;
using openfl::display::InterpolationMethod;
using openfl::display::JointStyle;
using openfl::display::LineScaleMode;
using openfl::display::SpreadMethod;
using openfl::geom::Matrix;

namespace {

// One pixel, premultiplied as the surface holds it.
struct Pixel {
  // Channels are 0..255 and already multiplied by alpha, so half-transparent red reads as {128,
  // 128, 0, 0}, not {128, 255, 0, 0}.
  int a, r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "argb(" << p.a << "," << p.r << "," << p.g << "," << p.b << ")";
}

// A transparent ARGB32 target. With VESK_TEST_PICTURES set, each target is also
// written there as a PNG under its name, to look at.
class Target {
 public:
  // Cairo's ARGB32 image surfaces start zeroed, which is why an untouched pixel compares equal to
  // kClear.
  Target(int width, int height, std::string name)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), name_(std::move(name)) {}
  // The PNG is written before the surface is destroyed, because the surface pointer is no longer
  // valid after cairo_surface_destroy.
  ~Target() {
    if (const char* folder = std::getenv("VESK_TEST_PICTURES")) {
      std::filesystem::create_directories(folder);
      cairo_surface_write_to_png(surface_, (std::filesystem::path(folder) / (name_ + ".png")).c_str());
    }
    cairo_surface_destroy(surface_);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // The default identity matrix and a device scale of 1 draw shapes at their own coordinates, one
  // unit per pixel.
  void draw(const Graphics& g, const Matrix& m = {}, double deviceScale = 1) {
    CairoGraphics::render(g, m, surface_, deviceScale);
  }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

  // Rows are addressed through the stride rather than width * 4 because Cairo may pad each row.
  // Each ARGB32 pixel is one native-endian 32-bit word with alpha in the top byte, so shifts by
  // 24, 16 and 8 pull out a, r and g on any byte order.
  Pixel at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
  }

 private:
  cairo_surface_t* surface_;
  std::string name_;
};

::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
  // Every channel must lie within tolerance. With the default of 2, {127, 128, 0, 0} passes for
  // {128, 128, 0, 0}, and {125, 128, 0, 0} fails.
  if (std::abs(actual.a - expected.a) <= tolerance && std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{255, 255, 0, 0};
constexpr Pixel kGreen{255, 0, 255, 0};
constexpr Pixel kBlue{255, 0, 0, 255};
constexpr Pixel kBlack{255, 0, 0, 0};

TEST(CairoGraphicsTest, SolidFillsWithAlphaAndEvenOddHoles) {
  Target t(40, 40, "solid-even-odd");
  Graphics g;
  // Alpha 0.5 on red gives a premultiplied 0.5 * 255 = 127.5, hence the expected 128 within
  // tolerance.
  g.beginFill(0xFF0000, 0.5);
  g.drawRect(0, 0, 40, 40);
  // The second rectangle lies inside the first within the same fill, so even-odd filling turns it
  // into a hole rather than painting it twice.
  g.drawRect(10, 10, 20, 20);
  g.endFill();
  t.draw(g);
  EXPECT_TRUE(near(t.at(5, 5), {128, 128, 0, 0}));
  EXPECT_TRUE(near(t.at(20, 20), kClear));  // the hole
  EXPECT_TRUE(near(t.at(35, 20), {128, 128, 0, 0}));
}

TEST(CairoGraphicsTest, LinesGoOverTheFillTheyWereDrawnWith) {
  Target t(40, 40, "line-over-fill");
  Graphics g;
  g.lineStyle(4, 0x0000FF);
  g.beginFill(0xFF0000);
  g.drawRect(10, 10, 20, 20);
  g.endFill();
  t.draw(g);
  // The 4-wide stroke is centred on the edge y = 10 and spans 8..12. Pixel row 10 lies wholly
  // inside it, so the stroke covers the red there.
  EXPECT_TRUE(near(t.at(20, 10), kBlue));  // on the edge
  EXPECT_TRUE(near(t.at(20, 20), kRed));
  EXPECT_TRUE(near(t.at(10, 10), kBlue));  // the closed corner is joined, not capped open
  EXPECT_TRUE(near(t.at(5, 5), kClear));
}

struct GradientCase {
  const char* name;
  SpreadMethod spread;
  // Pixels along the middle row and what they show.
  std::vector<std::pair<int, Pixel>> expected;
};

TEST(CairoGraphicsTest, LinearGradientsSpanTheirBoxAndSpreadBeyondIt) {
  // Red to blue over x = 0..100; the fill goes on to 200.
  const Pixel mid{255, 128, 0, 127};
  // With createGradientBox(100, 10) the ramp runs from x = 0 to 100. PAD holds the end colour
  // beyond it, REFLECT runs back so x = 150 is mid-ramp and x = 199 nearly red again, and REPEAT
  // restarts at red from x = 100.
  const std::vector<GradientCase> cases = {
      {"pad", SpreadMethod::PAD, {{0, kRed}, {50, mid}, {99, kBlue}, {150, kBlue}, {199, kBlue}}},
      {"reflect", SpreadMethod::REFLECT, {{0, kRed}, {50, mid}, {101, kBlue}, {150, mid}, {199, kRed}}},
      {"repeat", SpreadMethod::REPEAT, {{0, kRed}, {50, mid}, {99, kBlue}, {100, kRed}, {150, mid}}},
  };
  for (const GradientCase& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(200, 10, std::string("linear-") + c.name);
    Matrix box;
    box.createGradientBox(100, 10);
    Graphics g;
    g.beginGradientFill(GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box, c.spread);
    g.drawRect(0, 0, 200, 10);
    t.draw(g);
    // Row 5 is the middle of the 10-high strip. The tolerance of 4 absorbs sampling at pixel
    // centres, x + 0.5.
    for (const auto& [x, pixel] : c.expected) EXPECT_TRUE(near(t.at(x, 5), pixel, 4)) << "x " << x;
  }
}

TEST(CairoGraphicsTest, LinearRgbBlendsInLinearLight) {
  // Black to white: blending the stored values gives 128 in the middle and 64 at a
  // quarter; blending light gives the stored values of half and a quarter of the
  // light, 188 and 137.
  struct Case {
    InterpolationMethod method;
    int middle, quarter;
  };
  for (const auto& [method, middle, quarter] :
       {Case{InterpolationMethod::RGB, 128, 64}, Case{InterpolationMethod::LINEAR_RGB, 188, 137}}) {
    // A box 101 wide puts pixel 50's centre, 50.5, at exactly half the ramp, and pixel 25's
    // centre, 25.5, at 0.25 of it.
    Target t(101, 4, method == InterpolationMethod::RGB ? "rgb" : "linear-rgb");
    Matrix box;
    box.createGradientBox(101, 4);
    Graphics g;
    g.beginGradientFill(GradientType::LINEAR, {0x000000, 0xFFFFFF}, {1, 1}, {0, 255}, box, SpreadMethod::PAD, method);
    g.drawRect(0, 0, 101, 4);
    t.draw(g);
    // Alpha is always 255 because both stops are opaque. The grey levels carry the difference
    // between the two interpolation methods.
    EXPECT_TRUE(near(t.at(50, 2), {255, middle, middle, middle}, 3));
    EXPECT_TRUE(near(t.at(25, 2), {255, quarter, quarter, quarter}, 3));
  }
}

TEST(CairoGraphicsTest, RadialGradientsRunFromTheFocalPointToTheCircle) {
  struct Case {
    double focal;
    int focusX;  // the pixel under the focal point
  };
  // The focal ratio moves the focal point along x from the centre 50 towards the edge at radius
  // 50. A focal of 0.5 puts it at 50 + 0.5 * 50 = 75.
  for (const Case& c : {Case{0, 50}, Case{0.5, 75}}) {
    SCOPED_TRACE(c.focal);
    Target t(100, 100, "radial-" + std::to_string(int(c.focal * 10)));
    Matrix box;
    box.createGradientBox(100, 100);
    Graphics g;
    g.beginGradientFill(GradientType::RADIAL, {0xFF0000, 0x00FF00}, {1, 1}, {0, 255}, box, SpreadMethod::PAD,
                        InterpolationMethod::RGB, c.focal);
    g.drawRect(0, 0, 100, 100);
    t.draw(g);
    // Near the focal point the colour changes quickly from pixel to pixel, so the probe allows 12
    // either way.
    EXPECT_TRUE(near(t.at(c.focusX, 50), kRed, 12));
    // Pixel (1, 1) is about 69 from the centre, beyond the radius of 50, where PAD spread gives
    // the last stop.
    EXPECT_TRUE(near(t.at(1, 1), kGreen, 2));  // beyond the circle: the last colour
    // The centre of pixel (50, 0) is 49.5 from the circle's centre, just inside the edge, so it is
    // nearly but not quite the last stop.
    EXPECT_TRUE(near(t.at(50, 0), kGreen, 12));
  }
}

struct LineCase {
  const char* name;
  CapsStyle caps;
  JointStyle joints;
  double miterLimit;
  std::vector<std::pair<std::pair<int, int>, bool>> covered;
};

TEST(CairoGraphicsTest, CapsAndJointsShapeTheLineEnds) {
  // An open "^" line, 10 wide: ends at (20, 60) and (100, 60), a right-angled apex at
  // (60, 20). A miter reaches 7.07 above the apex, a round joint 5, a bevel 3.54.
  // Pixels whose whole square is inside or outside each outline, give or take an
  // antialiased sliver.
  const std::pair<int, int> pastEnd{17, 62};     // 3.5 beyond the left end, on the line's axis
  const std::pair<int, int> capCorner{19, 65};   // 4.2 beyond the end, 3.5 off the axis: square only
  const std::pair<int, int> aboveApex{60, 14};   // 5 to 6 above the apex: only the miter
  const std::pair<int, int> roundReach{60, 15};  // 4 to 5 above the apex: round and miter
  const std::vector<LineCase> cases = {
      {"butt, miter", CapsStyle::NONE, JointStyle::MITER, 3, {{pastEnd, false}, {aboveApex, true}, {roundReach, true}}},
      {"round, round",
       CapsStyle::ROUND,
       JointStyle::ROUND,
       3,
       {{pastEnd, true}, {capCorner, false}, {aboveApex, false}, {roundReach, true}}},
      {"square, bevel",
       CapsStyle::SQUARE,
       JointStyle::BEVEL,
       3,
       {{pastEnd, true}, {capCorner, true}, {aboveApex, false}, {roundReach, false}}},
      {"miter over its limit", CapsStyle::NONE, JointStyle::MITER, 1.2, {{aboveApex, false}, {roundReach, false}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(120, 80, std::string("line-") + c.name);
    Graphics g;
    g.lineStyle(10, 0, 1, false, LineScaleMode::NORMAL, c.caps, c.joints, c.miterLimit);
    g.moveTo(20, 60);
    g.lineTo(60, 20);
    g.lineTo(100, 60);
    // Drawing only a line with no fill strokes an open path, so the ends get caps and only the
    // apex gets a joint.
    t.draw(g);
    for (const auto& [point, covered] : c.covered) {
      Pixel p = t.at(point.first, point.second);
      // Alpha above 128 counts as covered.
      EXPECT_EQ(p.a > 128, covered) << point.first << "," << point.second << " " << p;
      // This rejects a probe landing in the antialiased fringe. A pixel with alpha between 64 and
      // 192 would let the covered check flip on rounding alone.
      EXPECT_TRUE(p.a < 64 || p.a > 192) << "half-covered " << point.first << "," << point.second << " " << p;
    }
  }
}

// Rows of column x with any coverage.
int coveredRows(const Target& t, int x) {
  int rows = 0;
  // Any nonzero alpha counts, so antialiased fringe rows are included. This makes the count exact
  // only when the line's edges fall on pixel boundaries.
  for (int y = 0; y < t.height(); ++y) rows += t.at(x, y).a > 0 ? 1 : 0;
  return rows;
}

TEST(CairoGraphicsTest, LineWidthFollowsItsScaleMode) {
  struct Case {
    const char* name;
    double thickness;
    LineScaleMode mode;
    Matrix transform;
    double deviceScale;
    int rows;  // covered rows across the horizontal line, in device pixels
  };
  // Expected rows: width 2 scales with the transform under NORMAL, giving 6 at 3x. Under NONE it
  // ignores the object scale of 6 but still follows the device scale of 3, giving 6. VERTICAL
  // follows the 3x vertical stretch and HORIZONTAL does not. A thickness of 0 stays one device
  // pixel at any scale.
  const std::vector<Case> cases = {
      {"normal at 1x", 2, LineScaleMode::NORMAL, {}, 1, 2},
      {"normal at 3x", 2, LineScaleMode::NORMAL, {3, 0, 0, 3, 0, 0}, 3, 6},
      {"none at 3x device scale, 2x object scale", 2, LineScaleMode::NONE, {6, 0, 0, 6, 0, 0}, 3, 6},
      {"vertical, stretched 3x down", 2, LineScaleMode::VERTICAL, {1, 0, 0, 3, 0, 0}, 1, 6},
      {"horizontal, stretched 3x down", 2, LineScaleMode::HORIZONTAL, {1, 0, 0, 3, 0, 0}, 1, 2},
      {"hairline at 3x", 0, LineScaleMode::NORMAL, {3, 0, 0, 3, 0, 0}, 3, 1},
      {"hairline at 1x", 0, LineScaleMode::NORMAL, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target t(100, 80, std::string("width-") + c.name);
    Graphics g;
    g.lineStyle(c.thickness, 0, 1, false, c.mode, CapsStyle::NONE);
    // The line's centre lands on a row boundary for even widths and a row centre for
    // the hairline, so coverage is whole rows.
    double y = c.thickness == 0 ? 10.5 / c.transform.d : 10;
    g.moveTo(1, y);
    g.lineTo(15, y);
    t.draw(g, c.transform, c.deviceScale);
    // Column 10 lies inside the line, which runs from x = 1 to 15 and scales up with the
    // transform.
    EXPECT_EQ(coveredRows(t, 10), c.rows);
  }
}

TEST(CairoGraphicsTest, PixelHintingPutsLinesOnWholePixels) {
  struct Case {
    double thickness, y;
    bool hinted;
    std::vector<int> opaqueRows;  // fully covered rows
    int coveredRows;              // rows with any coverage
  };
  const std::vector<Case> cases = {
      {1, 10, false, {}, 2},        // straddles two rows, half each
      {1, 10, true, {10}, 1},       // odd width: on the pixel centre
      {2, 10.3, false, {10}, 3},    // 9.3..11.3
      {2, 10.3, true, {9, 10}, 2},  // even width: on the pixel edge
      {3, 10.2, true, {9, 10, 11}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.thickness) + (c.hinted ? " hinted" : " free") + " at " + std::to_string(c.y));
    Target t(20, 20, "hinting-" + std::to_string(int(c.thickness)) + (c.hinted ? "-hinted" : "-free"));
    Graphics g;
    g.lineStyle(c.thickness, 0, 1, c.hinted, LineScaleMode::NORMAL, CapsStyle::NONE);
    g.moveTo(2, c.y);
    g.lineTo(18, c.y);
    t.draw(g);
    EXPECT_EQ(coveredRows(t, 10), c.coveredRows);
    for (int row : c.opaqueRows) EXPECT_EQ(t.at(10, row).a, 255) << "row " << row;
  }
}

// The large shape is the small one with every coordinate, radius and line width times 3. Drawing
// the small one under a 3x transform at device scale 3 should give nearly the same pixels.
TEST(CairoGraphicsTest, AShapeScaledThreeTimesIsAsSharpAsOneDrawnThreeTimesAsLarge) {
  Graphics small;
  small.beginFill(0x336699);
  small.drawCircle(20, 20, 13.3);
  small.lineStyle(1.5, 0xFF0000);
  small.moveTo(5, 35);
  small.curveTo(20, 2, 35, 35);
  Graphics large;
  large.beginFill(0x336699);
  large.drawCircle(60, 60, 39.9);
  large.lineStyle(4.5, 0xFF0000);
  large.moveTo(15, 105);
  large.curveTo(60, 6, 105, 105);

  Target scaled(120, 120, "sharp-scaled"), drawn(120, 120, "sharp-drawn");
  // Passing the device scale as well as the transform lets the renderer rasterise at the final
  // resolution.
  scaled.draw(small, {3, 0, 0, 3, 0, 0}, 3);
  drawn.draw(large);
  int worst = 0, partial = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      Pixel a = scaled.at(x, y), b = drawn.at(x, y);
      // This tracks the largest single-channel difference anywhere on the two surfaces.
      worst = std::max({worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      // This counts pixels of the scaled render that are partly covered.
      partial += a.a > 0 && a.a < 255 ? 1 : 0;
    }
  }
  EXPECT_LE(worst, 2);
  // Only the outline's pixels are partly covered: no blurred, magnified texture.
  EXPECT_LT(partial, 1200);
}

lime::graphics::Image checker() {
  // 2 x 2: red, green / blue, black.
  lime::graphics::Image image;
  image.width = 2;
  image.height = 2;
  image.transparent = true;
  // Four bytes per pixel, row by row, in r, g, b, a order: (0,0) red, (1,0) green, (0,1) blue,
  // (1,1) black, all opaque.
  image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
  return image;
}

TEST(CairoGraphicsTest, BitmapFillsTileOrStretchTheirEdges) {
  auto bitmap = std::make_shared<openfl::display::BitmapData>(std::make_shared<lime::graphics::Image>(checker()));
  struct Case {
    const char* name;
    bool repeat;
    std::vector<std::pair<std::pair<int, int>, Pixel>> expected;
  };
  // Each picture pixel is 4 x 4 on the target.
  const std::vector<Case> cases = {
      {"repeat", true, {{{1, 1}, kRed}, {{5, 1}, kGreen}, {{9, 1}, kRed}, {{13, 13}, kBlack}, {{9, 5}, kBlue}}},
      {"clamp", false, {{{1, 1}, kRed}, {{5, 1}, kGreen}, {{9, 1}, kGreen}, {{15, 15}, kBlack}, {{1, 15}, kBlue}}},
  };
  CairoBitmapCache cache;
  // Rendering first runs with no cache, then twice with the same cache. The second cached pass
  // must reuse the entry made by the first.
  for (CairoBitmapCache* bitmaps : {static_cast<CairoBitmapCache*>(nullptr), &cache, &cache}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bitmaps ? " cached" : ""));
      Target t(16, 16, std::string("bitmap-") + c.name);
      Graphics g;
      // Scaling by 4 maps the 2 x 2 picture onto 8 x 8 target pixels. Repeating gives bitmap
      // column (x / 4) mod 2, so x = 9 gives column 0, red. Clamping holds edge pixels past x = 8,
      // so x = 9 stays green.
      g.beginBitmapFill(bitmap, Matrix(4, 0, 0, 4, 0, 0), c.repeat, false);
      g.drawRect(0, 0, 16, 16);
      CairoGraphics::render(g, Matrix(), t.surface(), 1, bitmaps);
      for (const auto& [point, pixel] : c.expected) {
        EXPECT_TRUE(near(t.at(point.first, point.second), pixel)) << point.first << "," << point.second;
      }
    }
  }
  // One bitmap was drawn through the cache, in four cached renders, and it yields a single entry.
  EXPECT_EQ(cache.size(), 1u);
}

TEST(CairoGraphicsTest, TheBitmapCacheLetsGoOfPicturesThatAreGoneAndRemakesChangedOnes) {
  CairoBitmapCache cache;
  auto first = std::make_shared<openfl::display::BitmapData>(std::make_shared<lime::graphics::Image>(checker()));
  auto second = std::make_shared<openfl::display::BitmapData>(std::make_shared<lime::graphics::Image>(checker()));
  cairo_surface_t* surface = cache.surfaceFor(first);
  ASSERT_NE(surface, nullptr);
  // An unchanged bitmap gets back the very same surface pointer.
  EXPECT_EQ(cache.surfaceFor(first), surface);
  // The stored premultiplied words are Cairo's pixels as they are.
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
            first->premultipliedPixels()[0]);
  // 0x80FF0000 is alpha 0x80 over pure red. Premultiplying gives red 0xFF * 0x80 / 0xFF = 0x80,
  // hence the word 0x80800000 checked below.
  first->setPixel32(0, 0, 0x80FF0000);
  cairo_surface_t* changed = cache.surfaceFor(first);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(changed)), 0x80800000u);
  // A second, distinct bitmap with identical pixels still gets its own entry.
  cache.surfaceFor(second);
  EXPECT_EQ(cache.size(), 2u);
  first.reset();
  // Once the only owner of first is released, the next lookup no longer holds an entry for it, and
  // the size drops back to one.
  cache.surfaceFor(second);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.surfaceFor(nullptr), nullptr);
}

TEST(CairoGraphicsTest, SmoothBitmapFillsBlendBetweenPixels) {
  auto bitmap = std::make_shared<openfl::display::BitmapData>(std::make_shared<lime::graphics::Image>(checker()));
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    Target t(16, 8, smooth ? "bitmap-smooth" : "bitmap-crisp");
    Graphics g;
    // A scale of 8 makes each picture pixel 8 wide, so the red/green border falls at x = 8.
    g.beginBitmapFill(bitmap, Matrix(8, 0, 0, 8, 0, 0), false, smooth);
    g.drawRect(0, 0, 16, 8);
    t.draw(g);
    // Just left of the red/green border.
    Pixel p = t.at(7, 1);
    if (smooth) {
      EXPECT_GT(p.g, 20) << p;
    } else {
      // Without smoothing, pixel 7 is pure red with zero tolerance. Any green at all there would
      // mean filtering was applied.
      EXPECT_TRUE(near(p, kRed, 0));
    }
  }
}

TEST(CairoGraphicsTest, CollapsedTransformsDrawNothingAndLeaveTheContextUsable) {
  Target t(20, 20, "collapsed");
  Graphics g;
  Matrix flat;
  // A zero-width gradient box gives a matrix that cannot be inverted, so no point lies inside the
  // gradient.
  flat.createGradientBox(0, 10);  // no width: no inside
  g.beginGradientFill(GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, flat);
  g.drawRect(0, 0, 20, 10);
  g.beginFill(0x00FF00);
  g.drawRect(0, 10, 20, 10);
  g.endFill();

  cairo_t* context = cairo_create(t.surface());
  // Scaling x by 0 collapses the whole drawing. The test expects this render to draw nothing and
  // leave the context in a usable state.
  CairoGraphics::render(g, Matrix(0, 0, 0, 1, 0, 0), context);  // scaled to no width
  // This second render through the same context must still work after the collapsed one.
  CairoGraphics::render(g, Matrix(), context);
  EXPECT_EQ(cairo_status(context), CAIRO_STATUS_SUCCESS);
  cairo_destroy(context);
  // The surface is flushed after drawing and before its bytes are read directly through
  // Target::at.
  cairo_surface_flush(t.surface());
  // The top half carries the collapsed gradient fill and stays clear even in the identity render.
  // The bottom half is the ordinary green fill.
  EXPECT_TRUE(near(t.at(5, 5), kClear));
  EXPECT_TRUE(near(t.at(5, 15), kGreen));
}

}  // namespace
