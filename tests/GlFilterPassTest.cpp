// The GL filter passes against the plain reference, on llvmpipe without a display:
// each filter of the software table, a box wide enough for the partial sums, and a
// shadow on a picture stored bottom-up.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/_internal/renderer/gl/GlFilterChain.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "support/FilterReference.h"
#include "support/OffscreenGl.h"

namespace vesk::test {
namespace {

using openfl::_internal::renderer::FilterPlan;
using openfl::_internal::renderer::gl::GlFilterChain;
using openfl::_internal::renderer::gl::GlFilterSurface;
using openfl::filters::BitmapFilter;
using openfl::filters::BlurFilter;
using openfl::filters::ColorMatrixFilter;
using openfl::filters::DropShadowFilter;
using openfl::filters::GlowFilter;

// llvmpipe's bilinear weights (and, for wide boxes, the shrunk picture): 1.5 of 255
// a channel.
constexpr double kTolerance = 1.5 / 255;

// Uploads `picture`, row y at texel row y (or at height - 1 - y when bottom-up).
void upload(const ReferencePicture& picture, GlFilterSurface& surface, bool bottomUp) {
  // Reference pixels are copied channel by channel as floats. With bottom-up on, row 0 of a 40-row
  // picture goes to texel row 39.
  std::vector<float> texels(picture.rgba.size());
  for (int y = 0; y < picture.height; ++y) {
    const int row = bottomUp ? picture.height - 1 - y : y;
    for (int x = 0; x < picture.width * 4; ++x) {
      texels[(std::size_t(row) * picture.width) * 4 + x] =
          float(picture.rgba[(std::size_t(y) * picture.width) * 4 + x]);
    }
  }
  // Writes into the surface's existing texture from its corner, so the surface must be at least
  // the picture's size; compare makes both the same size.
  glBindTexture(GL_TEXTURE_2D, surface.texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_FLOAT, texels.data());
}

// Reads the surface back as floats and undoes the same row flip, so both orientations are compared
// in top-down order against one reference.
ReferencePicture download(const GlFilterSurface& surface, bool bottomUp) {
  ReferencePicture picture(surface.width(), surface.height());
  std::vector<float> texels(picture.rgba.size());
  // glReadPixels reads whichever framebuffer is bound, so the surface's framebuffer must be bound
  // first.
  glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer());
  glReadPixels(0, 0, surface.width(), surface.height(), GL_RGBA, GL_FLOAT, texels.data());
  for (int y = 0; y < picture.height; ++y) {
    const int row = bottomUp ? picture.height - 1 - y : y;
    for (int x = 0; x < picture.width * 4; ++x) {
      picture.rgba[(std::size_t(y) * picture.width) * 4 + x] = texels[(std::size_t(row) * picture.width) * 4 + x];
    }
  }
  return picture;
}

// With VESK_TEST_PICTURES set, the GL result over white goes there as a PNG.
void keep(const ReferencePicture& picture, const std::string& name) {
  const char* folder = std::getenv("VESK_TEST_PICTURES");
  if (!folder) return;
  std::filesystem::create_directories(folder);
  // RGB24 has no alpha channel, so each pixel is first composed over white by over().
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  // Cairo asks for a flush before its pixel data is written directly, and for the surface to be
  // marked dirty afterwards.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are addressed by cairo's stride, which may exceed four bytes per pixel times the width.
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * cairo_image_surface_get_stride(image));
    for (int x = 0; x < picture.width; ++x) row[x] = picture.over(x, y, 0xFFFFFF);
  }
  cairo_surface_mark_dirty(image);
  cairo_surface_write_to_png(image, (std::filesystem::path(folder) / (name + ".png")).c_str());
  cairo_surface_destroy(image);
}

// Runs `filter` on a square through the GL chain and the reference; the worst
// channel difference, with where it is.
struct Outcome {
  // A result of zero at (0, 0) means the two pictures agree everywhere.
  double worst = 0;
  int x = 0, y = 0;
};

// size is the picture's side, at is the blue square's corner offset, and side is the square's
// length. For size 40, the test sets at to 14 and side to 12.
Outcome compare(const BitmapFilter& filter, int size, int at, int side, bool bottomUp, const std::string& name) {
  ReferencePicture square(size, size);
  square.fill(at, at, side, side, 0x3366CC);
  // A half-transparent orange patch over the top-right part (for size 40: x 20, 6 wide, 4 high)
  // gives the filters two colours and partial alpha to work on.
  square.fill(at + side / 2, at, side / 2, side / 3, 0xFF8000, 0.5);
  GlFilterSurface surface(size, size);
  upload(square, surface, bottomUp);
  GlFilterChain chain;
  // The chain filters the uploaded surface, which is then read back as the result; bottomUp is
  // passed on so the chain matches how the rows were stored.
  chain.apply(FilterPlan::of({filter.clone()}, 1, size), surface, bottomUp);
  // Any GL error from the upload or from the passes fails the case.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const ReferencePicture got = download(surface, bottomUp);
  keep(got, name);
  // The reference runs on the unflipped square, so one expectation serves both orientations.
  const ReferencePicture want = referenceFilter(square, filter);
  Outcome outcome;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Every channel, alpha included, is compared on the scale that kTolerance is given in.
        const double d = std::abs(got.at(x, y)[c] - want.at(x, y)[c]);
        // Strictly greater keeps the first position, in row order, where the worst difference
        // occurs.
        if (d > outcome.worst) outcome = {d, x, y};
      }
    }
  }
  return outcome;
}

struct PassCase {
  const char* name;
  std::function<std::shared_ptr<BitmapFilter>()> filter;
  // Wide boxes need room: they run on a shrunk picture.
  int size = 40;
};

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class GlFilterPasses : public ::testing::TestWithParam<PassCase> {
 protected:
  // One offscreen GL context serves every case of the suite: it is made before the first case and
  // released after the last.
  static void SetUpTestSuite() { gl_ = std::make_unique<OffscreenGl>(); }
  static void TearDownTestSuite() { gl_.reset(); }
  static std::unique_ptr<OffscreenGl> gl_;
};
std::unique_ptr<OffscreenGl> GlFilterPasses::gl_;

TEST_P(GlFilterPasses, MatchTheReference) {
  // Each case runs twice, once with the picture stored top-down and once bottom-up, and saves the
  // second under a name ending in _up.
  for (bool bottomUp : {false, true}) {
    const int size = GetParam().size;
    // For the default size of 40, this puts the square at 14 with side 12; the shrunk cases scale
    // both with their larger sizes.
    const Outcome outcome = compare(*GetParam().filter(), size, size * 7 / 20, size * 3 / 10, bottomUp,
                                    std::string("gl_") + GetParam().name + (bottomUp ? "_up" : ""));
    EXPECT_LE(outcome.worst, kTolerance) << (bottomUp ? "bottom-up" : "top-down") << " at (" << outcome.x << ","
                                         << outcome.y << ")";
  }
}

// size defaults to 40; the shrunk cases at the end use 200 or 240.
const PassCase kPassCases[] = {
    {"blur_4", [] { return std::make_shared<BlurFilter>(4, 4, 1); }},
    {"blur_6x2_twice", [] { return std::make_shared<BlurFilter>(6, 2, 2); }},
    {"blur_fraction_thrice", [] { return std::make_shared<BlurFilter>(5.5, 0, 3); }},
    {"blur_wide_partial_sums", [] { return std::make_shared<BlurFilter>(23.5, 17, 1); }},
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
    {"color_matrix_swaps_red_and_blue_and_halves_alpha",
     [] {
       // Rows are the red, green, blue and alpha outputs, over red, green, blue and alpha inputs
       // plus an offset. Red and blue swap, green stays and alpha is halved.
       return std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::Matrix{0, 0, 1, 0,   0,  //
                                                                            0, 1, 0, 0,   0,  //
                                                                            1, 0, 0, 0,   0,  //
                                                                            0, 0, 0, 0.5, 0});
     }},
    {"color_matrix_offsets_clamp",
     [] {
       // Doubling red takes the orange patch's full red past the top of the channel range, and
       // green gets a negative offset.
       return std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::Matrix{2, 0, 0, 0, 40,   //
                                                                            0, 1, 0, 0, -90,  //
                                                                            0, 0, 1, 0, 0,    //
                                                                            0, 0, 0, 1, 0});
     }},
    {"glow_wide", [] { return std::make_shared<GlowFilter>(0x00FFFF, 1, 30, 20, 3, 1); }},
    // Boxes wide enough to run shrunk: by 2 along y only, by 8, a single sharp box by
    // 2, and a shadow's blur by 4.
    {"blur_shrunk_along_y", [] { return std::make_shared<BlurFilter>(20, 60, 2); }, 200},
    {"blur_shrunk_by_eight", [] { return std::make_shared<BlurFilter>(100, 100, 3); }, 240},
    {"blur_shrunk_single_box", [] { return std::make_shared<BlurFilter>(100, 100, 1); }, 200},
    {"shadow_shrunk", [] { return std::make_shared<DropShadowFilter>(20, 45, 0x000080, 0.9, 50, 50, 1.5, 2); }, 200},
};

// Each instance is named after its case, and that name also names the saved pictures.
INSTANTIATE_TEST_SUITE_P(Gl, GlFilterPasses, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
