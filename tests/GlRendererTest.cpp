#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "openfl/_internal/renderer/gl/GlBitmapTextures.h"
#include "openfl/_internal/renderer/gl/GlRasterCache.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/text/TextField.h"
#include "support/Pictures.h"

using openfl::_internal::renderer::gl::GlOffscreenRenderer;
using openfl::display::Bitmap;
using openfl::display::BitmapData;
using openfl::display::BlendMode;
using openfl::display::Graphics;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::geom::ColorTransform;
using openfl::geom::Matrix;

namespace {

GlOffscreenRenderer& offscreen() {
  static GlOffscreenRenderer renderer;
  return renderer;
}

test::Picture draw(const openfl::display::DisplayObject& root, int width, int height, const Matrix& device = {},
                   std::uint32_t background = 0xFFFFFF) {
  GlOffscreenRenderer& gl = offscreen();
  gl.beginFrame(width, height, background);
  gl.drawDisplayList(root, device);
  gl.endFrame();
  EXPECT_EQ(gl.renderer().glErrors(), 0u) << "GL error 0x" << std::hex << gl.renderer().lastGlError();
  return {width, height, gl.pixels()};
}

// A drawing made twice: through Graphics, and by hand with Cairo's own calls.
struct ShapeCase {
  const char* name;
  std::function<void(Graphics&)> graphics;
  std::function<void(cairo_t*)> cairo;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

void cubicFromQuadratic(cairo_t* cr, double x0, double y0, double qx, double qy, double x, double y) {
  cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y),
                 x, y);
}

void strokeWith(cairo_t* cr, double width, cairo_line_cap_t cap, cairo_line_join_t join) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
  cairo_set_line_join(cr, join);
  cairo_set_miter_limit(cr, 3);
  cairo_set_source_rgba(cr, 0, 0, 0.5, 1);
  cairo_stroke(cr);
}

// An open zigzag with a sharp corner, so caps and joints both show.
void zigzag(Graphics& g, double thickness, openfl::display::CapsStyle caps, openfl::display::JointStyle joints) {
  g.lineStyle(thickness, 0x000080, 1, false, openfl::display::LineScaleMode::NORMAL, caps, joints, 3);
  g.moveTo(4, 20);
  g.lineTo(14, 6);
  g.lineTo(24, 20);
  g.curveTo(30, 4, 36, 16);
}

void zigzag(cairo_t* cr) {
  cairo_move_to(cr, 4, 20);
  cairo_line_to(cr, 14, 6);
  cairo_line_to(cr, 24, 20);
  cubicFromQuadratic(cr, 24, 20, 30, 4, 36, 16);
}

const std::vector<ShapeCase> kShapes = {
    {"curves",
     [](Graphics& g) {
       g.beginFill(0xCC3300, 0.8);
       g.moveTo(4, 20);
       g.curveTo(20, -10, 36, 20);
       g.curveTo(20, 40, 4, 20);
       g.endFill();
     },
     [](cairo_t* cr) {
       cairo_move_to(cr, 4, 20);
       cubicFromQuadratic(cr, 4, 20, 20, -10, 36, 20);
       cubicFromQuadratic(cr, 36, 20, 20, 40, 4, 20);
       cairo_close_path(cr);
       cairo_set_source_rgba(cr, 0.8, 0.2, 0, 0.8);
       cairo_fill(cr);
     }},
    {"hole",
     [](Graphics& g) {
       g.beginFill(0x008000);
       g.drawRect(4, 4, 32, 24);
       g.drawRect(12, 10, 16, 12);
       g.endFill();
     },
     [](cairo_t* cr) {
       cairo_rectangle(cr, 4, 4, 32, 24);
       cairo_rectangle(cr, 12, 10, 16, 12);
       cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
       cairo_set_source_rgb(cr, 0, 128 / 255.0, 0);
       cairo_fill(cr);
     }},
    {"linear-gradient",
     [](Graphics& g) {
       Matrix box;
       box.createGradientBox(32, 24, 0.3, 4, 4);
       g.beginGradientFill(openfl::display::GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 0.5}, {0, 255}, box);
       g.drawRect(4, 4, 32, 24);
       g.endFill();
     },
     [](cairo_t* cr) {
       Matrix box;
       box.createGradientBox(32, 24, 0.3, 4, 4);
       cairo_pattern_t* p = cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
       cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
       cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 0.5);
       Matrix inverse = box.inverted();
       cairo_matrix_t m;
       cairo_matrix_init(&m, inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty);
       cairo_pattern_set_matrix(p, &m);
       cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
       cairo_rectangle(cr, 4, 4, 32, 24);
       cairo_set_source(cr, p);
       cairo_fill(cr);
       cairo_pattern_destroy(p);
     }},
    {"radial-gradient-reflect",
     [](Graphics& g) {
       Matrix box;
       box.createGradientBox(16, 16, 0, 12, 8);
       g.beginGradientFill(openfl::display::GradientType::RADIAL, {0xFFFF00, 0x00FFFF}, {1, 1}, {0, 255}, box,
                           openfl::display::SpreadMethod::REFLECT);
       g.drawRect(4, 4, 32, 24);
       g.endFill();
     },
     [](cairo_t* cr) {
       Matrix box;
       box.createGradientBox(16, 16, 0, 12, 8);
       cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 819.2);
       cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0, 1);
       cairo_pattern_add_color_stop_rgba(p, 1, 0, 1, 1, 1);
       Matrix inverse = box.inverted();
       cairo_matrix_t m;
       cairo_matrix_init(&m, inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty);
       cairo_pattern_set_matrix(p, &m);
       cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
       cairo_rectangle(cr, 4, 4, 32, 24);
       cairo_set_source(cr, p);
       cairo_fill(cr);
       cairo_pattern_destroy(p);
     }},
    {"stroke-none-miter",
     [](Graphics& g) { zigzag(g, 3, openfl::display::CapsStyle::NONE, openfl::display::JointStyle::MITER); },
     [](cairo_t* cr) {
       zigzag(cr);
       strokeWith(cr, 3, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER);
     }},
    {"stroke-round-round",
     [](Graphics& g) { zigzag(g, 3, openfl::display::CapsStyle::ROUND, openfl::display::JointStyle::ROUND); },
     [](cairo_t* cr) {
       zigzag(cr);
       strokeWith(cr, 3, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
     }},
    {"stroke-square-bevel",
     [](Graphics& g) { zigzag(g, 3, openfl::display::CapsStyle::SQUARE, openfl::display::JointStyle::BEVEL); },
     [](cairo_t* cr) {
       zigzag(cr);
       strokeWith(cr, 3, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_BEVEL);
     }},
    {"hairline",
     [](Graphics& g) { zigzag(g, 0, openfl::display::CapsStyle::ROUND, openfl::display::JointStyle::ROUND); },
     [](cairo_t* cr) {
       zigzag(cr);
       // A hairline is one target pixel wide at any scale.
       cairo_identity_matrix(cr);
       strokeWith(cr, 1, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
     }},
};

class GlShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The case drawn by Cairo itself over white under `device`.
test::Picture drawnByCairo(const ShapeCase& c, int width, int height, const Matrix& device) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, device.a, device.b, device.c, device.d, device.tx, device.ty);
  cairo_transform(cr, &m);
  c.cairo(cr);
  cairo_destroy(cr);
  const test::Picture picture = test::Picture::of(surface);
  cairo_surface_destroy(surface);
  return picture;
}

// Each shape at 1x, 3x and 0.25x (and rotated), placed on quarter pixels so the
// cache's subpixel steps land exactly: the GL picture matches Cairo's own with no
// channel more than 16 levels apart and a mean difference of at most 0.05 levels.
// (Cairo rounds a slanted edge's coverage a little differently at another pixel
// offset, and the GL picture is rasterised at its own bounds' offset.)
TEST_P(GlShapeTest, MatchesTheSamePathDrawnByCairo) {
  const ShapeCase& c = GetParam();
  struct Scale {
    const char* name;
    Matrix device;
    int width, height;
  };
  const Scale scales[] = {
      {"1x", Matrix(1, 0, 0, 1, 2.25, 3.5), 44, 36},
      {"3x", Matrix(3, 0, 0, 3, 1.75, 0), 124, 100},
      {"0.25x", Matrix(0.25, 0, 0, 0.25, 0.5, 0.25), 12, 10},
      {"rotated", Matrix(std::cos(0.5) * 2, std::sin(0.5) * 2, -std::sin(0.5) * 2, std::cos(0.5) * 2, 30, 2), 80, 96},
  };
  for (const Scale& scale : scales) {
    SCOPED_TRACE(scale.name);
    Shape shape;
    c.graphics(shape.graphics());
    const test::Picture actual = draw(shape, scale.width, scale.height, scale.device);
    const test::Picture expected = drawnByCairo(c, scale.width, scale.height, scale.device);
    std::string report;
    EXPECT_TRUE(
        test::agree(actual, expected, std::string("gl-shape-") + c.name + "-" + scale.name, 16, 0.05, 0, report))
        << report;
  }
}

// One shape, frame after frame, as a movie shows it: turning and zooming a little
// (one picture serves, made within the frame the zoom passes a step), moving on
// subpixel offsets, and coming to rest. In motion the picture is the raster laid
// turned, shrunk by less than an eighth of an octave or shifted by up to a quarter
// pixel with bilinear filtering, so its edges differ from Cairo's own by up to about
// a quarter of a pixel's coverage: measured 52 to 71 levels at most, a mean of 0.17
// to 0.51 levels; a hairline, one pixel wide, is spread over two (111 levels at
// most). Two frames after it stops it is drawn exact again.
TEST_P(GlShapeTest, MovingShapesReuseOnePictureAndSettleExact) {
  const ShapeCase& c = GetParam();
  Shape shape;
  c.graphics(shape.graphics());
  draw(Sprite(), 1, 1);  // the renderer's caches made
  auto* cache = offscreen().renderer().rasters();
  ASSERT_NE(cache, nullptr);
  constexpr int kSize = 120;
  // Turned by `angle` and scaled about the drawing's middle, set at (x, y).
  auto placed = [](double angle, double scale, double x, double y) {
    Matrix m(std::cos(angle) * scale, std::sin(angle) * scale, -std::sin(angle) * scale, std::cos(angle) * scale, 0, 0);
    m.tx = x - (m.a * 20 + m.c * 16);
    m.ty = y - (m.b * 20 + m.d * 16);
    return m;
  };
  struct Frame {
    const char* name;
    Matrix device;
    int newPictures;  // -1: not counted
    bool exact;
  };
  std::vector<Frame> frames = {{"at rest", placed(0, 2.05, 60, 60), -1, true}};
  for (int k = 1; k <= 6; ++k) {
    frames.push_back({"turning", placed(k * 0.37, 2.05, 60 + k * 1.3, 60 - k * 0.45), k == 1 ? 1 : 0, false});
  }
  // 2.05 to 2.14 lies within one step (2 to 2.18), 2.5 beyond it.
  for (int k = 1; k <= 3; ++k) frames.push_back({"zooming a little", placed(2.22, 2.05 + k * 0.03, 62, 57), 0, false});
  frames.push_back({"zooming past a step", placed(2.22, 2.5, 62, 57), 1, false});
  for (int k = 1; k <= 6; ++k) frames.push_back({"moving", placed(2.22, 2.5, 62 + k * 0.37, 57 + k * 0.61), -1, false});
  frames.push_back({"stopped", frames.back().device, 0, false});
  frames.push_back({"at rest again", frames.back().device, -1, true});

  double worst = 0, meanSum = 0;
  int inMotion = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& frame = frames[i];
    SCOPED_TRACE(std::string(frame.name) + " (frame " + std::to_string(i) + ")");
    const auto misses = cache->misses();
    const test::Picture actual = draw(shape, kSize, kSize, frame.device);
    if (frame.newPictures >= 0) {
      EXPECT_EQ(cache->misses() - misses, std::uint64_t(frame.newPictures));
    }
    const test::Picture expected = drawnByCairo(c, kSize, kSize, frame.device);
    const std::string name = std::string("gl-motion-") + c.name + "-" + std::to_string(i);
    std::string report;
    if (frame.exact) {
      EXPECT_TRUE(test::agree(actual, expected, name, 16, 0.05, 0, report)) << report;
    } else {
      const int tolerance = std::string(c.name) == "hairline" ? 128 : 80;
      EXPECT_TRUE(test::agree(actual, expected, name, tolerance, 1.0, 0, report)) << report;
      const test::Difference d = test::difference(actual, expected, tolerance);
      worst = std::max(worst, double(d.largest));
      meanSum += d.mean;
      ++inMotion;
    }
  }
  RecordProperty("motion_largest", int(worst));
  RecordProperty("motion_mean_x1000", int(meanSum / inMotion * 1000));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GlShapeTest, ::testing::ValuesIn(kShapes), [](const auto& info) {
  std::string name = info.param.name;
  std::erase(name, '-');
  return name;
});

std::shared_ptr<Shape> rect(std::uint32_t color, double alpha, double x, double y, double w, double h) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(color, alpha);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

test::Picture drawSoftware(const openfl::display::DisplayObject& root, int width, int height,
                           const Matrix& device = {}) {
  openfl::_internal::renderer::software::SoftwareRenderer software;
  software.beginFrame(width, height, 0xFFFFFF);
  software.drawDisplayList(root, device);
  software.endFrame();
  return test::Picture::of(software.surface());
}

// Premultiplied colour, 0..1 a channel.
struct Rgba {
  double r, g, b, a;
};

Rgba premultiplied(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0 * alpha, ((rgb >> 8) & 0xFF) / 255.0 * alpha, (rgb & 0xFF) / 255.0 * alpha,
          alpha};
}

// The blend modes' formulas, written out per channel for the test.
Rgba blend(BlendMode mode, Rgba s, Rgba d) {
  auto separable = [&](auto&& b) {
    auto channel = [&](double cs, double cd) {
      const double us = s.a > 0 ? cs / s.a : 0, ud = d.a > 0 ? cd / d.a : 0;
      return cs * (1 - d.a) + cd * (1 - s.a) + s.a * d.a * b(us, ud);
    };
    return Rgba{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), s.a + d.a - s.a * d.a};
  };
  auto hardlight = [](double top, double bottom) {
    return top <= 0.5 ? 2 * top * bottom : 1 - 2 * (1 - top) * (1 - bottom);
  };
  switch (mode) {
    case BlendMode::MULTIPLY:
      return separable([](double a, double b) { return a * b; });
    case BlendMode::SCREEN:
      return separable([](double a, double b) { return a + b - a * b; });
    case BlendMode::LIGHTEN:
      return separable([](double a, double b) { return std::max(a, b); });
    case BlendMode::DARKEN:
      return separable([](double a, double b) { return std::min(a, b); });
    case BlendMode::DIFFERENCE:
      return separable([](double a, double b) { return std::abs(a - b); });
    case BlendMode::OVERLAY:
      return separable([&](double a, double b) { return hardlight(b, a); });
    case BlendMode::HARDLIGHT:
      return separable([&](double a, double b) { return hardlight(a, b); });
    case BlendMode::ADD:
      return {std::min(1.0, s.r + d.r), std::min(1.0, s.g + d.g), std::min(1.0, s.b + d.b), std::min(1.0, s.a + d.a)};
    case BlendMode::SUBTRACT:
      return {std::max(0.0, d.r - s.r), std::max(0.0, d.g - s.g), std::max(0.0, d.b - s.b), s.a + d.a - s.a * d.a};
    case BlendMode::INVERT:
      return {(d.a - d.r) * s.a + d.r * (1 - s.a), (d.a - d.g) * s.a + d.g * (1 - s.a),
              (d.a - d.b) * s.a + d.b * (1 - s.a), d.a};
    case BlendMode::ALPHA:
      return {d.r * s.a, d.g * s.a, d.b * s.a, d.a * s.a};
    case BlendMode::ERASE:
      return {d.r * (1 - s.a), d.g * (1 - s.a), d.b * (1 - s.a), d.a * (1 - s.a)};
    default:
      return {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
  }
}

// 0xRRGGBB of a premultiplied colour over white.
std::uint32_t overWhite(Rgba c) {
  auto channel = [&](double v) { return std::uint32_t(std::lround(std::clamp(v + (1 - c.a), 0.0, 1.0) * 255)); };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

bool near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// Every blend mode, onto a half-transparent backdrop inside a layer so the
// destination's alpha counts too: the layer over white, per pixel, matches the
// formula to within 3 levels a channel where both and only the source lie; outside
// the source the backdrop stays as it was (alpha and erase included).
TEST(GlRendererTest, BlendModesFollowTheirFormulas) {
  const std::uint32_t backdropColor = 0x3366CC, sourceColor = 0xE08020;
  const double backdropAlpha = 0.7, sourceAlpha = 0.6;
  for (BlendMode mode :
       {BlendMode::NORMAL, BlendMode::LAYER, BlendMode::MULTIPLY, BlendMode::SCREEN, BlendMode::LIGHTEN,
        BlendMode::DARKEN, BlendMode::DIFFERENCE, BlendMode::ADD, BlendMode::SUBTRACT, BlendMode::INVERT,
        BlendMode::ALPHA, BlendMode::ERASE, BlendMode::OVERLAY, BlendMode::HARDLIGHT, BlendMode::SHADER}) {
    SCOPED_TRACE(std::string(openfl::display::blendModeName(mode)));
    Sprite group;
    group.blendMode = BlendMode::LAYER;
    group.addChild(rect(backdropColor, backdropAlpha, 0, 0, 14, 10));
    auto source = rect(sourceColor, sourceAlpha, 6, 0, 14, 10);
    source->blendMode = mode;
    group.addChild(source);
    const test::Picture picture = draw(group, 20, 10);
    const Rgba d = premultiplied(backdropColor, backdropAlpha), s = premultiplied(sourceColor, sourceAlpha);
    const Rgba none{0, 0, 0, 0};
    const struct {
      int x;
      Rgba expected;
    } probes[] = {{3, d}, {10, blend(mode, s, d)}, {17, blend(mode, s, none)}};
    for (const auto& probe : probes) {
      const std::uint32_t actual = picture.at(probe.x, 5) & 0xFFFFFF;
      EXPECT_TRUE(near(actual, overWhite(probe.expected), 3))
          << "x " << probe.x << ": " << std::hex << actual << " expected " << overWhite(probe.expected);
    }
  }
}

// Colour transforms and alpha, concatenated down the tree, on a picture of several
// colours: each pixel as the transform's formula on straight colour, within 2 levels.
TEST(GlRendererTest, ColourTransformsAndAlphaFollowTheirFormula) {
  auto bitmap = std::make_shared<BitmapData>(4, 1, true, 0);
  const std::uint32_t colors[] = {0xFFFF0000, 0x8000FF00, 0xFF202040, 0x40FFFFFF};
  for (int x = 0; x < 4; ++x) bitmap->setPixel32(x, 0, colors[x]);
  struct Case {
    const char* name;
    ColorTransform parent, child;
  };
  const Case cases[] = {
      {"alpha", ColorTransform(1, 1, 1, 0.5), ColorTransform(1, 1, 1, 0.8)},
      {"multipliers", ColorTransform(0.5, 1, 2, 1), ColorTransform()},
      {"offsets", ColorTransform(1, 1, 1, 1, 100, -50, 20, 0), ColorTransform(1, 1, 1, 0.5, 0, 0, 0, 30)},
      {"both", ColorTransform(0.3, 0.6, 0.9, 0.9, -20, 40, 10, -10), ColorTransform(2, 1, 0.5, 1, 5, 5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite parent;
    parent.setColorTransform(c.parent);
    auto child = std::make_shared<Bitmap>(bitmap);
    child->setColorTransform(c.child);
    parent.addChild(child);
    const test::Picture picture = draw(parent, 16, 4, Matrix(4, 0, 0, 4, 0, 0));
    ColorTransform full = c.parent;
    full.concat(c.child);
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t straight = bitmap->getPixel32(x, 0);
      const double a0 = (straight >> 24) / 255.0;
      if (a0 == 0) continue;
      auto channel = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
      const double a = channel(a0 * 255 * full.alphaMultiplier + full.alphaOffset);
      const Rgba expected{channel(((straight >> 16) & 0xFF) * full.redMultiplier + full.redOffset) * a,
                          channel(((straight >> 8) & 0xFF) * full.greenMultiplier + full.greenOffset) * a,
                          channel((straight & 0xFF) * full.blueMultiplier + full.blueOffset) * a, a};
      const std::uint32_t actual = picture.at(x * 4 + 2, 2) & 0xFFFFFF;
      EXPECT_TRUE(near(actual, overWhite(expected), 2))
          << "pixel " << x << ": " << std::hex << actual << " expected " << overWhite(expected);
    }
  }
}

// Masks (an object's mask, nested masks, a mask that moves between frames) against
// the software renderer's picture of the same list: no channel more than 24 levels
// apart (antialiased edges of the two compositing paths round differently), a mean
// of at most 0.5 levels. In the frame a mask moves its picture lies up to a quarter
// pixel off with bilinear filtering (measured 32 levels at most); at rest, two
// frames on, it is exact again.
TEST(GlRendererTest, MasksShowOnlyWhereTheirShapesCover) {
  auto circle = [](double x, double y, double r) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0x000000);
    shape->graphics().drawCircle(x, y, r);
    shape->graphics().endFill();
    return shape;
  };
  Sprite root;
  auto outer = std::make_shared<Sprite>();
  outer->addChild(rect(0xFF0000, 1, 0, 0, 40, 40));
  auto inner = std::make_shared<Sprite>();
  inner->addChild(rect(0x0000FF, 0.8, 10, 0, 30, 30));
  auto innerMask = circle(30, 15, 9);
  inner->mask = innerMask;
  outer->addChild(inner);
  outer->addChild(innerMask);
  auto outerMask = circle(20, 20, 17);
  outer->mask = outerMask;
  root.addChild(outer);
  root.addChild(outerMask);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    outerMask->setX(frame * 3.5);
    innerMask->setY(frame * -2.25);
    const test::Picture expected = drawSoftware(root, 40, 40);
    std::string report;
    const test::Picture moving = draw(root, 40, 40);
    EXPECT_TRUE(test::agree(moving, expected, "gl-masks-moving-" + std::to_string(frame), 48, 0.5, 0, report))
        << report;
    draw(root, 40, 40);
    const test::Picture actual = draw(root, 40, 40);
    EXPECT_TRUE(test::agree(actual, expected, "gl-masks-" + std::to_string(frame), 24, 0.5, 0, report)) << report;
    // Inside both masks the blue shows over red; outside the outer one, white.
    EXPECT_EQ(actual.at(20 + int(frame * 3.5), 20) & 0xFFFFFF, 0xFFFFFFu & expected.at(20 + int(frame * 3.5), 20));
    EXPECT_EQ(actual.at(1, 39) & 0xFFFFFF, 0xFFFFFFu);
  }
}

// Bitmaps: without smoothing each picture pixel is a clean block; with it, blocks
// blend, a picture shown at half size averages (mipmaps), and a clear pixel beside
// an opaque red one fades the red without darkening it (premultiplied filtering).
TEST(GlRendererTest, BitmapsSampleNearestOrSmoothWithoutDarkFringes) {
  auto checker = std::make_shared<BitmapData>(4, 4, true, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) checker->setPixel32(x, y, (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF);
  }
  {
    Bitmap crisp(checker, openfl::display::PixelSnapping::AUTO, false);
    const test::Picture picture = draw(crisp, 32, 32, Matrix(8, 0, 0, 8, 0, 0));
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(picture.at(x, y) & 0xFFFFFF, ((x / 8 + y / 8) % 2) ? 0u : 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  {
    Bitmap smooth(checker, openfl::display::PixelSnapping::AUTO, true);
    const test::Picture big = draw(smooth, 32, 32, Matrix(8, 0, 0, 8, 0, 0));
    EXPECT_EQ(big.at(3, 3) & 0xFF, 0xFFu);  // nearest a corner block's centre, its colour
    const int between = int(big.at(8, 4) & 0xFF);
    EXPECT_GT(between, 40);
    EXPECT_LT(between, 215);
    const test::Picture small = draw(smooth, 2, 2, Matrix(0.5, 0, 0, 0.5, 0, 0));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(int(small.pixels[i] & 0xFF), 128, 3) << i;
  }
  auto edge = std::make_shared<BitmapData>(2, 1, true, 0);
  edge->setPixel32(0, 0, 0xFFFF0000);
  Bitmap fringe(edge, openfl::display::PixelSnapping::AUTO, true);
  const test::Picture picture = draw(fringe, 32, 8, Matrix(16, 0, 0, 8, 0, 0));
  for (int x = 0; x < 32; ++x) {
    const std::uint32_t pixel = picture.at(x, 4);
    EXPECT_EQ((pixel >> 16) & 0xFF, 0xFFu) << x;  // red over white never dims
    EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF) << x;
  }
}

// A text field's ink lands where Pango's own drawing of its layout puts it, within
// a pixel on every side, at 1x and 2x.
TEST(GlRendererTest, TextInkLandsWhereItsLayoutDrawsIt) {
  openfl::text::TextField field;
  field.setWidth(120);
  field.setHeight(30);
  field.setText("Vesk Hg");
  auto inkBox = [](const test::Picture& p) {
    int l = p.width, t = p.height, r = -1, b = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if ((p.at(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
    }
    return std::array<int, 4>{l, t, r, b};
  };
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const int w = int(130 * scale), h = int(40 * scale);
    const test::Picture actual = draw(field, w, h, Matrix(scale, 0, 0, scale, 3, 2));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 3, 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    field.layout().draw(cr);
    cairo_destroy(cr);
    const test::Picture expected = test::Picture::of(surface);
    cairo_surface_destroy(surface);
    const auto a = inkBox(actual), e = inkBox(expected);
    ASSERT_GE(e[2], e[0]) << "Pango drew no ink";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], e[i], 1) << "side " << i;
  }
}

// A shape that only moves by whole pixels reuses its raster; a new scale rasterises
// again; the cache stays within its cap, dropping the least recently used.
TEST(GlRendererTest, TheRasterCacheReusesMovedShapesAndKeepsToItsCap) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0x336699);
  shape->graphics().drawCircle(10, 10, 8);
  Sprite root;
  root.addChild(shape);
  draw(root, 64, 64);
  auto* cache = offscreen().renderer().rasters();
  ASSERT_NE(cache, nullptr);
  const auto misses = cache->misses(), hits = cache->hits();
  for (int x = 1; x < 5; ++x) {
    shape->setX(x * 7);
    const test::Picture moved = draw(root, 64, 64);
    EXPECT_EQ(moved.at(x * 7 + 10, 10) & 0xFFFFFF, 0x336699u);
  }
  EXPECT_EQ(cache->misses(), misses);
  EXPECT_EQ(cache->hits(), hits + 4);
  shape->setScaleX(1.5);
  draw(root, 64, 64);
  EXPECT_EQ(cache->misses(), misses + 1);

  cache->setCapBytes(3 * 20 * 20 * 4);
  for (int i = 0; i < 10; ++i) {
    shape->setScaleX(1 + i * 0.01);
    draw(root, 64, 64);
    EXPECT_LE(cache->bytes(), cache->capBytes());
  }
  EXPECT_LE(cache->size(), 3u);
  cache->setCapBytes(openfl::_internal::renderer::gl::GlRasterCache::kDefaultCapBytes);
}

// A text field is rasterised again after each change to what it lays out, and its
// picture is reused while nothing changes.
TEST(GlRendererTest, TextIsDrawnAnewAfterEachChangeAndReusedOtherwise) {
  auto field = std::make_shared<openfl::text::TextField>();
  field->setWidth(120);
  field->setHeight(30);
  field->setText("left");
  Sprite root;
  root.addChild(field);
  auto inkLeft = [](const test::Picture& p) {
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        if ((p.at(x, y) & 0xFFFFFF) != 0xFFFFFF) return x;
      }
    }
    return -1;
  };
  const int before = inkLeft(draw(root, 130, 40));
  ASSERT_GE(before, 0) << "no ink";
  auto* cache = offscreen().renderer().rasters();
  ASSERT_NE(cache, nullptr);
  const auto misses = cache->misses();
  draw(root, 130, 40);
  EXPECT_EQ(cache->misses(), misses) << "an unchanged field is rasterised again";

  field->setText("    left");  // same words, pushed right
  EXPECT_GT(inkLeft(draw(root, 130, 40)), before + 5);
  field->setTextOffset(0, 0);
  field->setText("left");
  EXPECT_EQ(inkLeft(draw(root, 130, 40)), before);
  field->setWidth(60);
  draw(root, 130, 40);
  EXPECT_EQ(cache->misses(), misses + 3) << "each change rasterises once";
}

// Input that is too large or broken draws something sensible or nothing, without a
// GL error (checked by every draw) and in bounded time.
TEST(GlRendererTest, BadInputDrawsSomethingSensibleOrNothing) {
  {
    SCOPED_TRACE("a million commands");
    Shape shape;
    Graphics& g = shape.graphics();
    g.beginFill(0x000000);
    g.moveTo(0, 0);
    for (int i = 0; i < 1000000; ++i) g.lineTo(i % 2 ? 40 : 0, (i / 2) * 40.0 / 500000);
    g.endFill();
    const test::Picture picture = draw(shape, 40, 40);
    EXPECT_NE(picture.at(20, 20) & 0xFFFFFF, 0xFFFFFFu);
  }
  {
    SCOPED_TRACE("ten thousand gradient stops");
    Shape shape;
    std::vector<std::uint32_t> colors(10000);
    std::vector<double> alphas(10000, 1);
    std::vector<int> ratios(10000);
    for (int i = 0; i < 10000; ++i) {
      colors[i] = i % 2 ? 0xFF0000 : 0x0000FF;
      ratios[i] = i * 255 / 9999;
    }
    Matrix box;
    box.createGradientBox(40, 40);
    shape.graphics().beginGradientFill(openfl::display::GradientType::LINEAR, colors, alphas, ratios, box);
    shape.graphics().drawRect(0, 0, 40, 40);
    draw(shape, 40, 40);
  }
  {
    SCOPED_TRACE("NaN coordinates and matrices");
    Shape shape;
    shape.graphics().beginFill(0x00FF00);
    shape.graphics().moveTo(0, 0);
    shape.graphics().lineTo(NAN, 10);
    shape.graphics().lineTo(10, 10);
    shape.graphics().endFill();
    draw(shape, 40, 40);
    Shape good;
    good.graphics().beginFill(0x00FF00);
    good.graphics().drawRect(0, 0, 10, 10);
    draw(good, 40, 40, Matrix(NAN, 0, 0, 1, 0, 0));
    draw(good, 40, 40, Matrix(1e300, 0, 0, 1e300, -1e300, 0));
    draw(good, 40, 40, Matrix(1e6, 0, 0, 1e6, -5e5, -5e5));  // beyond Cairo's coordinates: nothing
    auto* cache = offscreen().renderer().rasters();
    const std::size_t before = cache->bytes();
    const test::Picture zoomed = draw(good, 40, 40, Matrix(300, 0, 0, 300, -1000, -1000));
    EXPECT_EQ(zoomed.at(20, 20) & 0xFFFFFF, 0x00FF00u);
    // A 3000-pixel-wide shape costs a texture of the target's size at most.
    EXPECT_LE(cache->bytes() - before, std::size_t(40 * 40 * 4));
  }
  {
    // A megabyte: the text field's own layout of ten takes some twenty seconds.
    SCOPED_TRACE("a megabyte of text");
    openfl::text::TextField field;
    field.setWidth(200);
    field.setHeight(40);
    field.setText(std::string(1024 * 1024, 'x'));
    draw(field, 40, 40);
  }
}

// A picture beyond the texture limit is shrunk by a whole factor into one that fits.
TEST(GlRendererTest, PicturesBeyondTheTextureLimitAreShrunk) {
  GlOffscreenRenderer& gl = offscreen();
  gl.beginFrame(4, 4, 0);  // the context current
  openfl::_internal::renderer::gl::GlBitmapTextures textures(64);
  auto bitmap = std::make_shared<BitmapData>(200, 100, true, 0xFF00FF00);
  ASSERT_TRUE(textures.bind(bitmap, true));
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 50);
  EXPECT_EQ(height, 25);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  gl.endFrame();
}

}  // namespace
