// The software renderer's filters against the plain reference, and a sprite's
// scale9Grid keeping its corners at any scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "support/FilterReference.h"

namespace vesk::test {
namespace {

using openfl::_internal::renderer::software::SoftwareRenderer;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::filters::BitmapFilter;
using openfl::filters::BlurFilter;
using openfl::filters::ColorMatrixFilter;
using openfl::filters::DropShadowFilter;
using openfl::filters::GlowFilter;

// A 40-pixel square picture leaves a margin of 14 pixels on every side of the 12x12 square drawn
// at (14, 14), room for the blurs, shadows and glows to spread.
constexpr int kSize = 40;
constexpr std::uint32_t kColour = 0x3366CC;
// The last three cases put this value into a blur, a shadow distance and a glow alpha, and expect
// the object drawn as if unfiltered.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes the renderer's surface as a PNG named after the case, but only when VESK_TEST_PICTURES
// names a folder; that folder is created first if needed. Without the variable the test only
// compares pixels.
void keep(const SoftwareRenderer& renderer, const std::string& name) {
  if (const char* folder = std::getenv("VESK_TEST_PICTURES")) {
    std::filesystem::create_directories(folder);
    cairo_surface_write_to_png(renderer.surface(), (std::filesystem::path(folder) / (name + ".png")).c_str());
  }
}

// `filter` is a factory rather than a filter: it is called once for the drawn shape and again for
// the reference, so each side gets its own filter object.
struct FilterCase {
  const char* name;
  std::function<std::shared_ptr<BitmapFilter>()> filter;
  // Filters with values the renderer cannot use draw the object as it is.
  bool unfiltered = false;
  // Alpha set on the root sprite above the filtered shape; every component of the reference
  // picture is scaled by it before compositing.
  double parentAlpha = 1;
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class SoftwareFilterPictures : public ::testing::TestWithParam<FilterCase> {};

// A 12x12 square on whole pixels, filtered, over white, against the same square
// filtered by the reference; 2 of 255 a channel for the 8-bit steps in between.
TEST_P(SoftwareFilterPictures, MatchTheReference) {
  const FilterCase& c = GetParam();
  // The filter sits on the shape and the alpha on its parent, so the parent's alpha applies to the
  // already filtered result.
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(kColour);
  shape->graphics().drawRect(14, 14, 12, 12);
  shape->graphics().endFill();
  shape->filters = {c.filter()};
  auto root = std::make_shared<Sprite>();
  root->addChild(shape);
  root->setAlpha(c.parentAlpha);

  SoftwareRenderer renderer;
  renderer.beginFrame(kSize, kSize, 0xFFFFFF);
  renderer.drawDisplayList(*root, {});
  renderer.endFrame();
  keep(renderer, std::string("filter_") + c.name);

  ReferencePicture square(kSize, kSize);
  square.fill(14, 14, 12, 12, kColour);
  // Cases marked unfiltered compare against the bare square, without calling the reference filter.
  ReferencePicture expected = c.unfiltered ? square : referenceFilter(square, *c.filter());
  for (double& v : expected.rgba) v *= c.parentAlpha;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::uint32_t want = expected.over(x, y, 0xFFFFFF);
      // The alpha byte is masked off; only the three colour bytes over white are compared.
      const std::uint32_t got = renderer.pixel(x, y) & 0xFFFFFF;
      for (int shift : {0, 8, 16}) {
        const int d = std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF));
        EXPECT_LE(d, 2) << "at (" << x << "," << y << "): " << std::hex << got << " instead of " << want;
        // Stops at the first channel off by more than 2, so one bad filter reports one pixel and
        // not up to 1600 of them.
        if (d > 2) return;
      }
    }
  }
}

// Each name becomes a test name and a picture file name, so names must be unique and use only
// letters, digits and underscores.
const FilterCase kFilterCases[] = {
    {"blur_4", [] { return std::make_shared<BlurFilter>(4, 4, 1); }},
    {"blur_6x2_twice", [] { return std::make_shared<BlurFilter>(6, 2, 2); }},
    {"blur_fraction_thrice", [] { return std::make_shared<BlurFilter>(5.5, 0, 3); }},
    {"blur_quality_0_is_none", [] { return std::make_shared<BlurFilter>(8, 8, 0); }},
    {"shadow_default", [] { return std::make_shared<DropShadowFilter>(); }},
    {"shadow_down_half_strong", [] { return std::make_shared<DropShadowFilter>(6, 90, 0xFF0000, 0.5, 4, 4, 2, 1); }},
    {"shadow_sharp", [] { return std::make_shared<DropShadowFilter>(3, 0, 0x00FF00, 1, 0, 0, 1, 1); }},
    {"shadow_inner", [] { return std::make_shared<DropShadowFilter>(4, 45, 0, 1, 4, 4, 1, 1, true); }},
    {"shadow_inner_knockout", [] { return std::make_shared<DropShadowFilter>(4, 45, 0, 1, 4, 4, 1, 1, true, true); }},
    {"shadow_knockout", [] { return std::make_shared<DropShadowFilter>(4, 45, 0, 1, 4, 4, 1, 1, false, true); }},
    {"shadow_hide_object",
     [] { return std::make_shared<DropShadowFilter>(4, 135, 0x0000FF, 0.8, 3, 5, 1, 2, false, false, true); }},
    {"glow", [] { return std::make_shared<GlowFilter>(0xFF0000, 1, 6, 6, 2, 1); }},
    {"glow_inner", [] { return std::make_shared<GlowFilter>(0xFFFF00, 1, 6, 6, 2, 2, true); }},
    {"glow_knockout", [] { return std::make_shared<GlowFilter>(0xFF0000, 0.7, 5, 3, 1.5, 1, false, true); }},
    {"glow_strength_over_255", [] { return std::make_shared<GlowFilter>(0xFF0000, 1, 4, 4, 1000, 1); }},
    {"color_matrix_swaps_red_and_blue_and_halves_alpha",
     [] {
       // Each row gives an output channel (R, G, B, A) from the input R, G, B, A plus an offset.
       // Rows 0 and 2 exchange red and blue, so 0x3366CC becomes 0xCC6633, and row 3 halves alpha
       // before the square is laid over white.
       return std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::Matrix{0, 0, 1, 0,   0,  //
                                                                            0, 1, 0, 0,   0,  //
                                                                            1, 0, 0, 0,   0,  //
                                                                            0, 0, 0, 0.5, 0});
     }},
    {"color_matrix_offsets_clamp",
     [] {
       // Red becomes 2 × 0x33 + 40 = 142 and green becomes 0x66 − 90 = 12. In the clear pixels
       // around the square, green works out to 0 − 90, a value below the channel's range.
       return std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::Matrix{2, 0, 0, 0, 40,   //
                                                                            0, 1, 0, 0, -90,  //
                                                                            0, 0, 1, 0, 0,    //
                                                                            0, 0, 0, 1, 0});
     }},
    {"shadow_under_a_half_alpha_parent", [] { return std::make_shared<DropShadowFilter>(); }, false, 0.5},
    {"blur_nan_draws_the_object", [] { return std::make_shared<BlurFilter>(kNaN, 4, 1); }, true},
    {"shadow_nan_distance_draws_the_object", [] { return std::make_shared<DropShadowFilter>(kNaN); }, true},
    {"glow_nan_alpha_draws_the_object", [] { return std::make_shared<GlowFilter>(0xFF0000, kNaN); }, true},
};

// The name generator turns each case's name into its test name, for example
// Software/SoftwareFilterPictures.MatchTheReference/glow.
INSTANTIATE_TEST_SUITE_P(Software, SoftwareFilterPictures, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A blur far wider than the picture costs about what one as wide as the picture
// does, and spreads the object thin instead of failing.
TEST(SoftwareFilters, AHugeBlurIsBoundedByThePicture) {
  // Draws the shape with no parent at quality 15 and returns the renderer by pointer, so its
  // surface stays readable after the lambda returns.
  auto draw = [](double blur) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawRect(80, 80, 40, 40);
    shape->graphics().endFill();
    shape->filters = {std::make_shared<BlurFilter>(blur, blur, 15)};
    auto renderer = std::make_unique<SoftwareRenderer>();
    renderer->beginFrame(200, 200, 0xFFFFFF);
    renderer->drawDisplayList(*shape, {});
    renderer->endFrame();
    return renderer;
  };
  auto huge = draw(1e4);
  // An infinite blur must give the same centre pixel as a 10,000-pixel one.
  auto endless = draw(std::numeric_limits<double>::infinity());
  // Spread out: the centre, black unblurred, is light.
  EXPECT_GE(huge->pixel(100, 100) & 0xFF, 0x80u);
  EXPECT_EQ(huge->pixel(100, 100), endless->pixel(100, 100));
}

// A sprite 30x30 with a 10-pixel frame around its grid: a red top-left and a green
// bottom-right corner stay 10 pixels at every scale that leaves room for them, and
// shrink together once the sprite is narrower than both corners.
struct Scale9Case {
  double scale;
  // At scale 0.5 the sprite is 15 pixels wide, less than the 20 the two corners need, so each
  // corner shrinks to 15 / 2 = 7.5.
  double corner;  // corner size on screen
  // Drawn by a shape child placed at (5, 5), as a timeline places its shapes, instead
  // of the sprite's own drawing.
  bool child = false;
};

class Scale9Pictures : public ::testing::TestWithParam<Scale9Case> {};

TEST_P(Scale9Pictures, CornersKeepTheirSize) {
  const auto [scale, corner, child] = GetParam();
  auto sprite = std::make_shared<Sprite>();
  auto shape = std::make_shared<Shape>();
  // The child shape is moved to (5, 5), so drawing it from −5 puts it on the same 0..30 sprite box
  // as the sprite's own drawing.
  const double origin = child ? -5 : 0;
  auto& g = child ? shape->graphics() : sprite->graphics();
  g.beginFill(0x000000);
  g.drawRect(origin, origin, 30, 30);
  g.endFill();
  g.beginFill(0xFF0000);
  g.drawRect(origin, origin, 10, 10);
  g.endFill();
  g.beginFill(0x00FF00);
  g.drawRect(origin + 20, origin + 20, 10, 10);
  g.endFill();
  if (child) {
    shape->setX(5);
    shape->setY(5);
    sprite->addChild(shape);
  }
  // The 10x10 middle of the 30x30 drawing is the part that stretches. The 10-pixel bands around it
  // form the corners that keep their size on screen.
  sprite->scale9Grid = openfl::geom::Rectangle(10, 10, 10, 10);
  // The offset (2, 4) moves the sprite off the origin, so edge probes test the placement as well
  // as the size.
  sprite->setX(2);
  sprite->setY(4);
  sprite->setScaleX(scale);
  sprite->setScaleY(scale);
  auto root = std::make_shared<Sprite>();
  root->addChild(sprite);

  SoftwareRenderer renderer;
  renderer.beginFrame(100, 100, 0xFFFFFF);
  renderer.drawDisplayList(*root, {});
  renderer.endFrame();
  // File names use the scale in hundredths, so 0.5 gives scale9_50 and 1.5 gives scale9_150.
  keep(renderer, "scale9_" + std::to_string(int(scale * 100)) + (child ? "_child" : ""));

  // Probes use fractional coordinates, and floor turns them into pixel indices; for example 10.5
  // reads pixel 10.
  auto at = [&](double x, double y) { return renderer.pixel(int(std::floor(x)), int(std::floor(y))) & 0xFFFFFF; };
  const double size = 30 * scale;
  // At scale 3: size is 90, right is 92 and bottom is 94. The red probe reads pixel (10, 12) and
  // the green probe reads (82, 84).
  const double right = 2 + size, bottom = 4 + size;
  // Inside each corner, just short of its inner edge, and just past it.
  EXPECT_EQ(at(2 + corner - 1.5, 4 + corner - 1.5), 0xFF0000u);
  EXPECT_EQ(at(right - corner + 0.5, bottom - corner + 0.5), 0x00FF00u);
  // Black past the corners is checked only when the middle band is wider than 3 pixels. At scale
  // 1, 30 > 23 and the check runs; at scale 0.5, 15 < 18 and it is skipped.
  if (size > 2 * corner + 3) {
    EXPECT_EQ(at(2 + corner + 1.5, 4 + corner + 1.5), 0x000000u);
    EXPECT_EQ(at(right - corner - 1.5, bottom - corner - 1.5), 0x000000u);
  }
  // The sprite still covers its whole scaled box.
  EXPECT_EQ(at(right - 1.5, 4 + 0.5), 0x000000u);
  // The first pixel column past the right edge must still be the white background.
  EXPECT_EQ(at(right + 1.5, 4 + 0.5), 0xFFFFFFu);
}

// The "_child" suffix keeps the two scale-3 cases and the two scale-0.5 cases apart in the test
// names.
INSTANTIATE_TEST_SUITE_P(Software, Scale9Pictures,
                         ::testing::Values(Scale9Case{1, 10}, Scale9Case{1.5, 10}, Scale9Case{3, 10},
                                           Scale9Case{0.5, 7.5}, Scale9Case{3, 10, true}, Scale9Case{0.5, 7.5, true}),
                         [](const auto& info) {
                           return "scale_" + std::to_string(int(info.param.scale * 100)) +
                                  (info.param.child ? "_child" : "");
                         });

}  // namespace
}  // namespace vesk::test
