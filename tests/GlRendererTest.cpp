#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "openfl/_internal/renderer/gl/GlRasterCache.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "support/Pictures.h"

using openfl::_internal::renderer::gl::GlOffscreenRenderer;
using openfl::display::Graphics;
using openfl::display::Shape;
using openfl::display::Sprite;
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

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scale.width, scale.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale.device.a, scale.device.b, scale.device.c, scale.device.d, scale.device.tx,
                      scale.device.ty);
    cairo_transform(cr, &m);
    c.cairo(cr);
    cairo_destroy(cr);
    const test::Picture expected = test::Picture::of(surface);
    cairo_surface_destroy(surface);

    std::string report;
    EXPECT_TRUE(
        test::agree(actual, expected, std::string("gl-shape-") + c.name + "-" + scale.name, 16, 0.05, 0, report))
        << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GlShapeTest, ::testing::ValuesIn(kShapes), [](const auto& info) {
  std::string name = info.param.name;
  std::erase(name, '-');
  return name;
});

}  // namespace
