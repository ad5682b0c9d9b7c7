// Where bitmaps land on the target and how their edges look, through both
// renderers: pixel snapping, antialiased edges when turned, and nearest sampling
// kept inside pictures drawn without smoothing.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/PixelSnap.h"
#include "openfl/_internal/renderer/gl/GlDisplayListDrawer.h"
#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Sprite.h"
#include "support/Pictures.h"

using openfl::_internal::renderer::PixelSnap;
using openfl::_internal::renderer::gl::GlOffscreenRenderer;
using openfl::_internal::renderer::software::SoftwareRenderer;
using openfl::display::Bitmap;
using openfl::display::BitmapData;
using openfl::display::PixelSnapping;
using openfl::display::Sprite;
using openfl::geom::Matrix;

namespace {

enum class Kind { Gl, Software };

std::string nameOf(Kind kind) { return kind == Kind::Gl ? "gl" : "software"; }

GlOffscreenRenderer& offscreen() {
  static GlOffscreenRenderer renderer;
  return renderer;
}

test::Picture draw(Kind kind, const openfl::display::DisplayObject& root, int width, int height,
                   std::uint32_t background, const Matrix& device = {}) {
  if (kind == Kind::Gl) {
    GlOffscreenRenderer& gl = offscreen();
    gl.beginFrame(width, height, background);
    gl.drawDisplayList(root, device);
    gl.endFrame();
    EXPECT_EQ(gl.renderer().glErrors(), 0u);
    return {width, height, gl.pixels()};
  }
  SoftwareRenderer software;
  software.beginFrame(width, height, background);
  software.drawDisplayList(root, device);
  software.endFrame();
  return test::Picture::of(software.surface());
}

// One channel (shift 16, 8 or 0) of an opaque or premultiplied word, 0..1.
double channel(std::uint32_t pixel, int shift) { return double((pixel >> shift) & 0xFF) / 255.0; }

std::uint32_t pack(double r, double g, double b) {
  auto c = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// A one-pixel checker of black and white.
std::shared_ptr<BitmapData> checker(int width, int height) {
  auto data = std::make_shared<BitmapData>(width, height, true, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) data->setPixel32(x, y, (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF);
  }
  return data;
}

// The picture of an opaque bitmap drawn under `m` over an opaque background, as a
// perfect box filter would show it: each target pixel averages 16 x 16 points, each
// point the background or, inside the picture, the picture's colour there, blended
// between its four nearest pixels as smoothing does.
test::Picture ideal(const BitmapData& bitmap, const Matrix& m, int width, int height, std::uint32_t background) {
  Matrix inverse = m;
  inverse.invert();
  auto at = [&](int x, int y, int shift) {
    return channel(bitmap.getPixel32(std::clamp(x, 0, bitmap.width() - 1), std::clamp(y, 0, bitmap.height() - 1)),
                   shift);
  };
  constexpr int kSteps = 16;
  test::Picture p{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[3] = {};
      for (int sy = 0; sy < kSteps; ++sy) {
        for (int sx = 0; sx < kSteps; ++sx) {
          const double dx = x + (sx + 0.5) / kSteps, dy = y + (sy + 0.5) / kSteps;
          const double lx = inverse.a * dx + inverse.c * dy + inverse.tx;
          const double ly = inverse.b * dx + inverse.d * dy + inverse.ty;
          const bool inside = lx >= 0 && ly >= 0 && lx < bitmap.width() && ly < bitmap.height();
          // Pixel centres stand at half units.
          const double u = lx - 0.5, v = ly - 0.5;
          const int i = int(std::floor(u)), j = int(std::floor(v));
          const double fu = u - i, fv = v - j;
          for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            sum[c] += inside ? (at(i, j, shift) * (1 - fu) + at(i + 1, j, shift) * fu) * (1 - fv) +
                                   (at(i, j + 1, shift) * (1 - fu) + at(i + 1, j + 1, shift) * fu) * fv
                             : channel(background, shift);
          }
        }
      }
      constexpr double kCount = kSteps * kSteps;
      p.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          pack(sum[0] / kCount, sum[1] / kCount, sum[2] / kCount);
    }
  }
  return p;
}

class BitmapPlacementTest : public ::testing::TestWithParam<Kind> {};

// A one-pixel checker under a parent at a fractional place: snapped, each picture
// pixel lands on one target pixel exactly, at the rounded place; unsnapped, with
// smoothing, neighbours blend as bilinear filtering blends them.
TEST_P(BitmapPlacementTest, SnappingPutsPicturePixelsOnTargetPixels) {
  const Kind kind = GetParam();
  auto data = checker(8, 6);
  // The exact picture at a whole-pixel place, cut to the target.
  auto exactAt = [&](int left, int top) {
    test::Picture p{32, 24, std::vector<std::uint32_t>(32 * 24, 0xFFFFFFFF)};
    for (int y = 0; y < data->height(); ++y) {
      for (int x = 0; x < data->width(); ++x) {
        if (left + x >= 0) p.pixels[std::size_t((top + y) * 32 + left + x)] = data->getPixel32(x, y);
      }
    }
    return p;
  };
  struct Case {
    const char* name;
    PixelSnapping snapping;
    double x, y;
    int left, top;  // where the snapped picture lands
  };
  const Case cases[] = {
      {"always", PixelSnapping::ALWAYS, 10.4, 5.6, 10, 6},
      {"auto-unscaled", PixelSnapping::AUTO, 10.4, 5.6, 10, 6},
      {"always-halves-round-up", PixelSnapping::ALWAYS, 10.5, 5.5, 11, 6},
      {"always-left-of-origin", PixelSnapping::ALWAYS, -2.6, 5.2, -3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite root;
    auto parent = std::make_shared<Sprite>();
    parent->setX(c.x - 0.25);
    parent->setY(c.y - 0.25);
    auto bitmap = std::make_shared<Bitmap>(data, c.snapping, true);
    bitmap->setX(0.25);
    bitmap->setY(0.25);
    parent->addChild(bitmap);
    root.addChild(parent);
    std::string report;
    EXPECT_TRUE(test::agree(draw(kind, root, 32, 24, 0xFFFFFF), exactAt(c.left, c.top),
                            "snap-" + nameOf(kind) + "-" + c.name, 1, 0.01, 0, report))
        << report;
  }

  // NEVER at the same place: bilinear blends of the neighbours inside, weighed by
  // the fractions 0.4 and 0.6 on both axes (edges are left out: they fade).
  Bitmap never(data, PixelSnapping::NEVER, true);
  never.setX(10.4);
  never.setY(5.6);
  const test::Picture blended = draw(kind, never, 32, 24, 0xFFFFFF);
  for (int y = 7; y < 11; ++y) {
    for (int x = 11; x < 17; ++x) {
      // Target pixel centre on the picture: (x + 0.5 - 10.4, y + 0.5 - 5.6).
      const double u = x + 0.5 - 10.4 - 0.5, v = y + 0.5 - 5.6 - 0.5;
      const int i = int(std::floor(u)), j = int(std::floor(v));
      const double fu = u - i, fv = v - j;
      auto at = [&](int px, int py) { return channel(data->getPixel32(px, py), 0); };
      const double value =
          (at(i, j) * (1 - fu) + at(i + 1, j) * fu) * (1 - fv) + (at(i, j + 1) * (1 - fu) + at(i + 1, j + 1) * fu) * fv;
      EXPECT_NEAR(channel(blended.at(x, y), 0), value, 3.0 / 255) << x << "," << y;
    }
  }
}

// AUTO snaps only a plain move: scaled, turned or flipped it draws as NEVER does;
// ALWAYS still rounds the place of a scaled picture.
TEST_P(BitmapPlacementTest, AutoSnapsOnlyUnscaledUnturnedPictures) {
  const Kind kind = GetParam();
  auto data = checker(8, 6);
  auto picture = [&](PixelSnapping snapping, const Matrix& m, const Matrix& device) {
    Bitmap bitmap(data, snapping, true);
    bitmap.setMatrix(m);
    return draw(kind, bitmap, 40, 32, 0xFFFFFF, device);
  };
  struct Case {
    const char* name;
    Matrix matrix;
    Matrix device;
    bool autoSnaps;
  };
  const double turn = 20 * std::numbers::pi / 180;
  const Case cases[] = {
      {"unscaled", Matrix(1, 0, 0, 1, 10.4, 5.6), {}, true},
      {"within-epsilon", Matrix(1 + PixelSnap::kEpsilon / 2, 0, 0, 1, 10.4, 5.6), {}, true},
      {"scaled-1.5", Matrix(1.5, 0, 0, 1.5, 10.4, 5.6), {}, false},
      {"screen-scaled-2", Matrix(1, 0, 0, 1, 5.2, 2.8), Matrix(2, 0, 0, 2, 0, 0), false},
      {"turned", Matrix(std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 16.4, 5.6), {}, false},
      {"flipped", Matrix(-1, 0, 0, 1, 20.4, 5.6), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Picture never = picture(PixelSnapping::NEVER, c.matrix, c.device);
    const test::Picture always = picture(PixelSnapping::ALWAYS, c.matrix, c.device);
    const test::Picture automatic = picture(PixelSnapping::AUTO, c.matrix, c.device);
    const test::Difference fromNever = test::difference(automatic, never, 0);
    const test::Difference fromAlways = test::difference(automatic, always, 0);
    // The place is off the grid by 0.4 and 0.6 pixels: snapped and unsnapped differ.
    EXPECT_GT(test::difference(never, always, 0).largest, 40);
    if (c.autoSnaps) {
      EXPECT_EQ(fromAlways.largest, 0);
    } else {
      EXPECT_EQ(fromNever.largest, 0);
    }
  }
}

// A turned picture with smoothing: its edges are antialiased like a box filter's
// (no stairs), and mixing with what lies under never darkens (premultiplied).
TEST_P(BitmapPlacementTest, TurnedPicturesHaveSmoothEdgesWithoutFringes) {
  const Kind kind = GetParam();
  // Red with a green block, so an edge between colours inside is seen too.
  auto data = std::make_shared<BitmapData>(40, 24, true, 0xFFFF0000);
  for (int y = 0; y < 24; ++y) {
    for (int x = 20; x < 40; ++x) data->setPixel32(x, y, 0xFF00FF00);
  }
  struct Case {
    const char* name;
    Matrix matrix;
  };
  const double turn = 30 * std::numbers::pi / 180;
  const Case cases[] = {
      {"turned", Matrix(std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 30.3, 8.7)},
      {"skewed", Matrix(1, 0.35, -0.5, 1, 25.6, 6.2)},
      {"turned-enlarged",
       Matrix(2 * std::cos(-turn), 2 * std::sin(-turn), 2 * std::sin(turn), 2 * std::cos(-turn), 6.5, 45.2)},
      {"turned-shrunk",
       Matrix(0.45 * std::cos(turn), 0.45 * std::sin(turn), -0.45 * std::sin(turn), 0.45 * std::cos(turn), 30.3, 20.1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap(data, PixelSnapping::AUTO, true);
    bitmap.setMatrix(c.matrix);
    const test::Picture actual = draw(kind, bitmap, 96, 80, 0x0000FF);
    const test::Picture expected = ideal(*data, c.matrix, 96, 80, 0xFF0000FF);
    std::string report;
    // A hard edge is off by up to half the step between colours; a smooth one by a
    // small part of it.
    EXPECT_TRUE(test::agree(actual, expected, "edges-" + nameOf(kind) + "-" + c.name, 48, 1.5, 0, report)) << report;
    std::size_t fringes = 0;
    for (std::uint32_t pixel : actual.pixels) {
      const int sum = int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
      if (std::abs(sum - 255) > 3) ++fringes;
    }
    EXPECT_EQ(fringes, 0u) << "pixels whose red, green and blue do not add up to one colour's worth";
  }
}

// Without smoothing a turned, enlarged picture still shows each picture pixel as a
// clean block of its own colour inside: no blends between neighbours.
TEST_P(BitmapPlacementTest, UnsmoothedPicturesSampleNearestWhenTurned) {
  const Kind kind = GetParam();
  auto data = checker(6, 6);
  const double turn = 25 * std::numbers::pi / 180;
  const Matrix m(8 * std::cos(turn), 8 * std::sin(turn), -8 * std::sin(turn), 8 * std::cos(turn), 40.3, 4.6);
  Bitmap bitmap(data, PixelSnapping::AUTO, false);
  bitmap.setMatrix(m);
  const test::Picture actual = draw(kind, bitmap, 80, 80, 0x0000FF);
  Matrix inverse = m;
  inverse.invert();
  int checked = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      const double lx = inverse.a * (x + 0.5) + inverse.c * (y + 0.5) + inverse.tx;
      const double ly = inverse.b * (x + 0.5) + inverse.d * (y + 0.5) + inverse.ty;
      // Pixels well inside one picture pixel (an eighth of it, a target pixel, away
      // from its sides).
      const double fx = lx - std::floor(lx), fy = ly - std::floor(ly);
      if (lx < 0 || ly < 0 || lx >= 6 || ly >= 6 || fx < 0.15 || fx > 0.85 || fy < 0.15 || fy > 0.85) continue;
      ASSERT_EQ(actual.at(x, y), data->getPixel32(int(lx), int(ly))) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

INSTANTIATE_TEST_SUITE_P(Renderers, BitmapPlacementTest, ::testing::Values(Kind::Gl, Kind::Software),
                         [](const auto& info) { return nameOf(info.param); });

// A picture beyond the texture limit is shrunk to fit (here a limit of 64 texels
// makes a 200 x 60 picture a 50 x 15 texture); turned and scaled it still lands
// where it belongs, with smooth edges and its colours in place.
TEST(BitmapPlacementGlTest, PicturesBeyondTheTextureLimitDrawTurned) {
  namespace gl = openfl::_internal::renderer::gl;
  auto data = std::make_shared<BitmapData>(200, 60, true, 0xFFFF0000);
  for (int y = 0; y < 60; ++y) {
    for (int x = 100; x < 200; ++x) data->setPixel32(x, y, 0xFF00FF00);
  }
  const double turn = 20 * std::numbers::pi / 180;
  const Matrix m(0.4 * std::cos(turn), 0.4 * std::sin(turn), -0.4 * std::sin(turn), 0.4 * std::cos(turn), 14.3, 6.6);
  Bitmap bitmap(data, PixelSnapping::AUTO, true);
  bitmap.setMatrix(m);

  GlOffscreenRenderer& offscreenGl = offscreen();
  offscreenGl.beginFrame(100, 60, 0x0000FF);  // the context current, its framebuffer bound and cleared
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  {
    gl::GlPrograms programs;
    gl::GlRasterCache rasters;
    gl::GlRasterPolicy policy(64);
    gl::GlBitmapTextures textures(64);
    gl::GlRenderTargets targets;
    openfl::_internal::renderer::cairo::CairoBitmapCache fillBitmaps;
    gl::GlFilterChain filters;
    gl::GlGroupCache groups;
    gl::GlDisplayListDrawer drawer({programs, rasters, policy, textures, targets, fillBitmaps, filters, groups},
                                   GLuint(framebuffer), 100, 60);
    openfl::_internal::renderer::DisplayListWalk::walk(bitmap, {}, drawer);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures.bytes(), std::size_t(50 * 15 * 4) * 4 / 3);  // shrunk, with its mipmaps
  }
  offscreenGl.endFrame();
  const test::Picture actual{100, 60, offscreenGl.pixels()};
  const test::Picture expected = ideal(*data, m, 100, 60, 0xFF0000FF);
  std::string report;
  EXPECT_TRUE(test::agree(actual, expected, "edges-gl-beyond-limit", 48, 1.5, 0, report)) << report;
}

}  // namespace
