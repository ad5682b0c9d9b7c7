/*
 * Draws small display lists with the software renderer and checks chosen pixels, each within 2 of
 * the expected value per colour channel. A table of cases pairs a scene factory, a device matrix
 * and pixel probes, and each test builds a fresh tree from its case. Picture draws its picture in
 * its constructor, calling beginFrame, drawDisplayList and endFrame in that order, so every read
 * comes after a finished frame. Separate tests cover bitmap smoothing, a text field's background
 * and border, and the drawer's colour transform applied directly to Cairo pixels.
 */
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"

#include "openfl/_internal/renderer/software/CairoDisplayListDrawer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Sprite.h"
#include "openfl/text/TextField.h"

using openfl::_internal::renderer::software::SoftwareRenderer;
using openfl::display::Bitmap;
using openfl::display::BitmapData;
using openfl::display::BlendMode;
using openfl::display::Shape;
using openfl::display::SimpleButton;
using openfl::display::Sprite;
using openfl::geom::ColorTransform;
using openfl::geom::Matrix;

namespace {

// Builds a shape holding one filled rectangle, given in the shape's own coordinates, with an
// optional fill alpha.
std::shared_ptr<Shape> rect(std::uint32_t color, double x, double y, double w, double h, double alpha = 1) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(color, alpha);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

// Draws `root` on a 40x40 picture over a white background (or `background`) at
// `device`; with VESK_TEST_PICTURES set, the picture is also written there.
struct Picture {
  // Kept as a member, so the drawn surface outlives the constructor and `at` can read it.
  SoftwareRenderer renderer;
  Picture(const openfl::display::DisplayObject& root, const std::string& name, const Matrix& device = {},
          std::uint32_t background = 0xFFFFFF) {
    renderer.beginFrame(40, 40, background);
    renderer.drawDisplayList(root, device);
    renderer.endFrame();
    if (const char* folder = std::getenv("VESK_TEST_PICTURES")) {
      std::filesystem::create_directories(folder);
      cairo_surface_write_to_png(renderer.surface(), (std::filesystem::path(folder) / (name + ".png")).c_str());
    }
  }
  // 0xRRGGBB of an opaque picture.
  std::uint32_t at(int x, int y) const { return renderer.pixel(x, y) & 0xFFFFFF; }
};

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

// `scene` is a factory, so each instantiation builds its own tree. `device` is applied on top of
// the whole display list.
struct Case {
  const char* name;
  std::function<std::shared_ptr<Sprite>()> scene;
  Matrix device;
  std::vector<Probe> probes;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Children are added in list order, so later entries are drawn over earlier ones.
std::shared_ptr<Sprite> with(std::initializer_list<std::shared_ptr<openfl::display::DisplayObject>> children) {
  auto sprite = std::make_shared<Sprite>();
  for (const auto& child : children) sprite->addChild(child);
  return sprite;
}

// Returns the largest difference among the blue, green and red bytes and ignores alpha. For
// example, 0xFF4080 against 0xFD4081 gives 2.
std::uint32_t channelDistance(std::uint32_t a, std::uint32_t b) {
  std::uint32_t worst = 0;
  for (int shift : {0, 8, 16}) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    worst = std::max<std::uint32_t>(worst, std::uint32_t(std::abs(d)));
  }
  return worst;
}

class DisplayListPictures : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayListPictures, PixelsAreAsDrawn) {
  const Case& c = GetParam();
  auto root = c.scene();
  Picture picture(*root, c.name, c.device);
  for (const auto& probe : c.probes) {
    EXPECT_LE(channelDistance(picture.at(probe.x, probe.y), probe.rgb), 2u)
        << "at (" << probe.x << "," << probe.y << "): " << std::hex << picture.at(probe.x, probe.y) << " instead of "
        << probe.rgb;
  }
}

const Case kCases[] = {
    {"nested_matrices",
     [] {
       // The inner sprite at x 10 with scale 2 stretches the 5x5 square to x 10..20. The outer
       // sprite's y 20 gives rows 20..25, which the probes at (19, 24) and (21, 22) check.
       auto inner = with({rect(0xFF0000, 0, 0, 5, 5)});
       inner->setX(10);
       inner->setScaleX(2);
       auto outer = with({inner});
       outer->setY(20);
       return outer;
     },
     {},
     {{12, 22, 0xFF0000}, {19, 24, 0xFF0000}, {21, 22, 0xFFFFFF}, {12, 18, 0xFFFFFF}, {5, 22, 0xFFFFFF}}},
    {"device_scale",
     [] { return with({rect(0x0000FF, 2, 2, 4, 4)}); },
     Matrix(3, 0, 0, 3, 0, 0),
     // 6..18 in pixels: both sides crisp.
     {{6, 6, 0x0000FF}, {17, 17, 0x0000FF}, {5, 10, 0xFFFFFF}, {18, 10, 0xFFFFFF}}},
    {"hidden_child",
     [] {
       // The hidden square is added last, on top, and must leave both the green square and the
       // white corner showing.
       auto hidden = rect(0xFF0000, 0, 0, 20, 20);
       hidden->visible = false;
       return with({rect(0x00FF00, 10, 10, 20, 20), hidden});
     },
     {},
     {{5, 5, 0xFFFFFF}, {15, 15, 0x00FF00}}},
    {"color_transform_concatenates",
     [] {
       auto child = rect(0x808080, 0, 0, 20, 20);
       // 0x80 × 2 = 0x100, which clamps to 0xFF. The parent then sets green to 0 × 0x80 + 0x40,
       // and blue stays 0x80, giving 0xFF4080.
       child->setColorTransform(ColorTransform(2, 1, 1, 1));  // red 0x80 -> 0xFF
       auto parent = with({child});
       parent->setColorTransform(ColorTransform(1, 0, 1, 1, 0, 0x40, 0, 0));  // green -> 0x40
       return parent;
     },
     {},
     {{10, 10, 0xFF4080}, {30, 30, 0xFFFFFF}}},
    {"alpha_over_background",
     [] {
       auto child = rect(0x000000, 0, 0, 20, 20);
       auto parent = with({child});
       // Black at half alpha over white gives about 127.5, within the tolerance of 0x80.
       parent->setAlpha(0.5);
       return parent;
     },
     {},
     {{10, 10, 0x808080}}},
    // A tinted drawing goes through a group bounded by its drawing: a thick line's
    // outer half and a shrunk "none" line must survive the bound.
    {"tinted_thick_line_keeps_its_outer_half",
     [] {
       auto shape = std::make_shared<Shape>();
       // The 8-pixel line is centred on the rectangle's edges, so it covers x 6..14 and 26..34.
       // The red offset turns black into red there, while the hollow middle at x 20 stays white.
       shape->graphics().lineStyle(8, 0x000000);
       shape->graphics().drawRect(10, 10, 20, 20);
       shape->setColorTransform(ColorTransform(1, 1, 1, 1, 255, 0, 0, 0));
       return with({shape});
     },
     {},
     {{7, 20, 0xFF0000}, {33, 20, 0xFF0000}, {20, 20, 0xFFFFFF}, {2, 20, 0xFFFFFF}}},
    {"tinted_shrunk_unscaled_line_keeps_its_width",
     [] {
       auto shape = std::make_shared<Shape>();
       // With LineScaleMode::NONE the line keeps 8 pixels after the 0.1 scale. It stands at x 100
       // × 0.1 = 10, so it covers x 6..14.
       shape->graphics().lineStyle(8, 0x000000, 1, false, openfl::display::LineScaleMode::NONE);
       shape->graphics().moveTo(100, 0);
       shape->graphics().lineTo(100, 400);
       shape->setScaleX(0.1);
       shape->setScaleY(0.1);
       shape->setColorTransform(ColorTransform(1, 1, 1, 1, 0, 0, 255, 0));
       return with({shape});
     },
     {},
     // The line stands at x 10, 8 pixels wide whatever the shape's scale.
     {{6, 20, 0x0000FF}, {13, 20, 0x0000FF}, {15, 20, 0xFFFFFF}}},
    {"mask_clips_and_is_not_drawn",
     [] {
       // The mask is also a child of the root, yet it must not be drawn: green shows nowhere, and
       // the red square is clipped to x 0..20.
       auto mask = rect(0x00FF00, 0, 0, 20, 40);
       auto masked = with({rect(0xFF0000, 0, 0, 40, 40)});
       masked->mask = mask;
       auto root = with({masked, mask});
       return root;
     },
     {},
     {{10, 10, 0xFF0000}, {30, 10, 0xFFFFFF}}},
    {"mask_moves_with_its_parent",
     [] {
       // The mask takes its place from the holder at (20, 20), so the clip is 20..30 on both axes
       // and not 0..10.
       auto mask = rect(0x00FF00, 0, 0, 10, 10);
       auto holder = with({mask});
       holder->setX(20);
       holder->setY(20);
       auto masked = with({rect(0xFF0000, 0, 0, 40, 40)});
       masked->mask = mask;
       return with({masked, holder});
     },
     {},
     {{25, 25, 0xFF0000}, {15, 15, 0xFFFFFF}, {35, 35, 0xFFFFFF}}},
    {"multiply_blend",
     [] {
       // Multiply gives 0xFF × 0x80 / 255 = 0x80 and 0x80 × 0x80 / 255 ≈ 0x40, so 0x804000 in the
       // top half.
       auto top = rect(0x808080, 0, 0, 40, 20);
       top->blendMode = BlendMode::MULTIPLY;
       return with({rect(0xFF8000, 0, 0, 40, 40), top});
     },
     {},
     {{10, 10, 0x804000}, {10, 30, 0xFF8000}}},
    {"difference_blend",
     [] {
       // Difference from white gives 0xFF − 0x30 = 0xCF, 0xFF − 0x60 = 0x9F and 0xFF − 0xC0 =
       // 0x3F.
       auto top = rect(0xFFFFFF, 0, 0, 40, 20);
       top->blendMode = BlendMode::DIFFERENCE;
       return with({rect(0x3060C0, 0, 0, 40, 40), top});
     },
     {},
     {{10, 10, 0xCF9F3F}, {10, 30, 0x3060C0}}},
    {"button_draws_its_up_state",
     [] {
       // The four states are given in OpenFL's order: up, over, down, hit test. Only the green up
       // state, moved to x 5..15, may show.
       auto button = std::make_shared<SimpleButton>(rect(0x00FF00, 0, 0, 10, 10), rect(0xFF0000, 0, 0, 10, 10),
                                                    rect(0x0000FF, 0, 0, 10, 10), rect(0, 0, 0, 10, 10));
       button->setX(5);
       return with({button});
     },
     {},
     {{10, 5, 0x00FF00}, {2, 5, 0xFFFFFF}}},
    // The state is no child of the button: its masks are found all the same.
    {"mask_inside_a_button_state",
     [] {
       auto mask = rect(0x00FF00, 0, 0, 10, 20);
       auto masked = with({rect(0xFF0000, 0, 0, 20, 20)});
       masked->mask = mask;
       auto up = with({masked, mask});
       auto button =
           std::make_shared<SimpleButton>(up, rect(0, 0, 0, 10, 10), rect(0, 0, 0, 10, 10), rect(0, 0, 0, 10, 10));
       return with({button});
     },
     {},
     {{5, 5, 0xFF0000}, {15, 5, 0xFFFFFF}}},
};

INSTANTIATE_TEST_SUITE_P(Software, DisplayListPictures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The 2x1 bitmap scaled 20 times covers x 0..40 and y 0..20 on screen; the rows below it show the
// background.
std::shared_ptr<Bitmap> checker(bool smoothing) {
  // Black and white halves, 2x1, shown 20x as large.
  auto data = std::make_shared<BitmapData>(2, 1, false, 0xFF000000);
  data->setPixel32(1, 0, 0xFFFFFFFF);
  auto bitmap = std::make_shared<Bitmap>(data, openfl::display::PixelSnapping::AUTO, smoothing);
  bitmap->setScaleX(20);
  bitmap->setScaleY(20);
  return bitmap;
}

TEST(SoftwareRenderer, BitmapSmoothingBlendsNeighboursOnlyWhenOn) {
  auto sharpRoot = with({checker(false)});
  auto smoothRoot = with({checker(true)});
  // A red background makes any fade at the bitmap's edges, or any drawing outside it, show up as a
  // colour change.
  Picture sharp(*sharpRoot, "bitmap_sharp", {}, 0xFF0000);
  Picture smooth(*smoothRoot, "bitmap_smooth", {}, 0xFF0000);
  // Nearest: a hard step in the middle.
  EXPECT_EQ(sharp.at(19, 10), 0x000000u);
  EXPECT_EQ(sharp.at(20, 10), 0xFFFFFFu);
  // Bilinear: greys around the middle, pure at the ends, and no fade at the edges.
  const std::uint32_t middle = smooth.at(19, 10) & 0xFF;
  EXPECT_GT(middle, 0x20u);
  EXPECT_LT(middle, 0xE0u);
  EXPECT_EQ(smooth.at(1, 10), 0x000000u);
  EXPECT_EQ(smooth.at(38, 10), 0xFFFFFFu);
  EXPECT_EQ(smooth.at(38, 19), 0xFFFFFFu);
  // (10, 25) lies below the 20-pixel-tall bitmap, so it must be the untouched red background.
  EXPECT_EQ(smooth.at(10, 25), 0xFF0000u);
}

TEST(SoftwareRenderer, TextFieldBackgroundAndBorder) {
  auto field = std::make_shared<openfl::text::TextField>();
  field->setWidth(30);
  field->setHeight(20);
  field->background = true;
  field->backgroundColor = 0x00FF00;
  field->border = true;
  field->borderColor = 0x0000FF;
  field->setX(5);
  field->setY(5);
  auto root = with({field});
  Picture picture(*root, "text_field");
  EXPECT_EQ(picture.at(20, 15), 0x00FF00u);
  // The field spans x 5..35 and y 5..25. The border is drawn on its outermost pixels (x 5, x 34, y
  // 5), and x 36 lies outside it.
  EXPECT_EQ(picture.at(5, 15), 0x0000FFu);
  EXPECT_EQ(picture.at(34, 15), 0x0000FFu);
  EXPECT_EQ(picture.at(20, 5), 0x0000FFu);
  EXPECT_EQ(picture.at(36, 15), 0xFFFFFFu);
}

TEST(SoftwareRenderer, ColorTransformKeepsClearPixelsClearAndPremultipliesTheRest) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  // Cairo's ARGB32 pixels are premultiplied, so 0x80400000 has alpha 0x80 and red 0x40, a
  // half-covered 0x800000.
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
  data[0] = 0x00000000;
  data[1] = 0x80400000;  // half-covered 0x800000
  // Cairo has to be told of the writes made through the data pointer before it uses the surface.
  cairo_surface_mark_dirty(image);
  openfl::_internal::renderer::software::CairoDisplayListDrawer::applyColorTransform(
      image, ColorTransform(1, 1, 1, 1, 0, 255, 0, 0));
  EXPECT_EQ(data[0], 0x00000000u);
  // The green offset of 255 makes straight green 0xFF, which premultiplies by alpha 0x80 to 0x80.
  // The clear pixel takes no offset at all.
  EXPECT_EQ(data[1], 0x80408000u);
  cairo_surface_destroy(image);
}

}  // namespace
