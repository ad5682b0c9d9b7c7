/*
 * Computes filters the slow, exact way on ReferencePicture's premultiplied double RGBA, as
 * references for renderer tests. referenceFilter picks the filter by dynamic_cast. A blur runs
 * blurChannel on each of the four channels. Drop shadows and glows fill a Shadow and go through
 * shadow(), which blurs only the alpha, samples it at an offset with bilinear, and composites a
 * flat colour by the inner or outer formulas. A colour matrix un-premultiplies each pixel, applies
 * the 4x5 matrix and premultiplies again. Any other filter gives the picture back unchanged.
 */
#include "support/FilterReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"

namespace vesk::test {

void ReferencePicture::fill(int x0, int y0, int w, int h, std::uint32_t rgb, double alpha) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      double* p = at(x, y);
      p[0] = double((rgb >> 16) & 0xFF) / 255 * alpha;
      p[1] = double((rgb >> 8) & 0xFF) / 255 * alpha;
      p[2] = double(rgb & 0xFF) / 255 * alpha;
      p[3] = alpha;
    }
  }
}

// Source-over onto the opaque background: premultiplied channel plus background times (1 - alpha),
// clamped, then rounded. Half-alpha pure red over white gives red 0.5 + 0.5 = 1 → 255 and green 0
// + 0.5 → 127.5 → 128. The shift 16 - 8c visits R, G, B as c goes 0, 1, 2.
std::uint32_t ReferencePicture::over(int x, int y, std::uint32_t background) const {
  const double* p = at(x, y);
  std::uint32_t result = 0;
  for (int c = 0; c < 3; ++c) {
    const double back = double((background >> (16 - 8 * c)) & 0xFF) / 255;
    const double value = std::clamp(p[c] + back * (1 - p[3]), 0.0, 1.0);
    result |= std::uint32_t(std::lround(value * 255)) << (16 - 8 * c);
  }
  return result;
}

namespace {

// How much of the pixel at offset k a box of width `box` centred on 0 covers.
double weight(int k, double box) {
  // Overlap of pixel [k-0.5, k+0.5] with the box [-half, half], over the box width, so full
  // coverage sums to 1. For box 2: k=0 gives 1/2 and k=±1 give 0.5/2 = 1/4 each, for a total of 1.
  const double half = box / 2;
  return std::max(0.0, std::min(k + 0.5, half) - std::max(k - 0.5, -half)) / box;
}

// One channel, box-blurred `passes` times along each axis, tap by tap.
std::vector<double> blurChannel(std::vector<double> values, int width, int height, double boxX, double boxY,
                                int passes) {
  auto along = [&](bool horizontal, double box) {
    // A box of 1 or less, or NaN, leaves this axis as it is.
    if (!(box > 1)) return;
    // Reaches one tap past the box edge; farther taps would weigh 0. Taps outside the picture are
    // skipped, so the picture's edges blur against transparent.
    const int reach = int(std::ceil(box / 2)) + 1;
    std::vector<double> out(values.size(), 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
          if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
          sum += weight(k, box) * values[std::size_t(sy) * width + sx];
        }
        out[std::size_t(y) * width + x] = sum;
      }
    }
    values = std::move(out);
  };
  // Each pass blurs horizontally and then vertically, each direction reading the previous result;
  // a quality of 0 gives no blur at all.
  for (int pass = 0; pass < passes; ++pass) {
    along(true, boxX);
    along(false, boxY);
  }
  return values;
}

// Samples at a continuous position; positions outside the picture read 0. A position of (1.5, 0.5)
// lands exactly on pixel (1, 0).
double bilinear(const std::vector<double>& values, int width, int height, double x, double y) {
  // Pixel centres at half units.
  x -= 0.5;
  y -= 0.5;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double tx = x - x0, ty = y - y0;
  auto at = [&](int px, int py) {
    return px < 0 || py < 0 || px >= width || py >= height ? 0.0 : values[std::size_t(py) * width + px];
  };
  return (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
         (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty;
}

// Field order is the order referenceFilter's brace initialisers rely on; angle is in degrees.
struct Shadow {
  double distance = 0, angle = 0;
  std::uint32_t color = 0;
  double alpha = 1, blurX = 0, blurY = 0, strength = 1;
  int quality = 1;
  bool inner = false, knockout = false, hideObject = false;
};

ReferencePicture shadow(const ReferencePicture& in, const Shadow& s) {
  std::vector<double> alpha(std::size_t(in.width) * in.height);
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = in.rgba[i * 4 + 3];
  alpha = blurChannel(alpha, in.width, in.height, s.blurX, s.blurY, std::clamp(s.quality, 0, 15));
  // A distance of 4 at angle 90 gives dx ≈ 0 and dy = 4. The source is sampled at y - dy, so the
  // shadow moves toward larger y.
  const double dx = s.distance * std::cos(s.angle * std::numbers::pi / 180);
  const double dy = s.distance * std::sin(s.angle * std::numbers::pi / 180);
  const double colour[3] = {double((s.color >> 16) & 0xFF) / 255, double((s.color >> 8) & 0xFF) / 255,
                            double(s.color & 0xFF) / 255};
  ReferencePicture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      const double* object = in.at(x, y);
      const double blurred = bilinear(alpha, in.width, in.height, x + 0.5 - dx, y + 0.5 - dy);
      double* result = out.at(x, y);
      if (s.inner) {
        // Shadow cast into the object from outside its edge, then laid atop it.
        const double cover = std::min(1.0, (1 - blurred) * s.strength) * object[3] * s.alpha;
        for (int c = 0; c < 4; ++c) {
          const double shade = c < 3 ? colour[c] * cover : cover;
          // With knockout or hideObject only the shade remains; otherwise the shade lies over the
          // object.
          result[c] = s.knockout || s.hideObject ? shade : shade + object[c] * (1 - cover);
        }
      } else {
        const double cover = std::min(1.0, blurred * s.strength) * s.alpha;
        for (int c = 0; c < 4; ++c) {
          const double shade = c < 3 ? colour[c] * cover : cover;
          if (s.knockout) {
            // Knockout keeps the shade only where the object is transparent and drops the object
            // itself.
            result[c] = shade * (1 - object[3]);
          } else if (s.hideObject) {
            result[c] = shade;
          } else {
            // The object is drawn over the shade.
            result[c] = object[c] + shade * (1 - object[3]);
          }
        }
      }
    }
  }
  return out;
}

}  // namespace

ReferencePicture referenceFilter(const ReferencePicture& picture, const openfl::filters::BitmapFilter& filter) {
  if (auto* blur = dynamic_cast<const openfl::filters::BlurFilter*>(&filter)) {
    ReferencePicture out(picture.width, picture.height);
    for (int c = 0; c < 4; ++c) {
      std::vector<double> channel(std::size_t(picture.width) * picture.height);
      for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = picture.rgba[i * 4 + c];
      channel = blurChannel(channel, picture.width, picture.height, blur->blurX, blur->blurY,
                            std::clamp(blur->quality, 0, 15));
      for (std::size_t i = 0; i < channel.size(); ++i) out.rgba[i * 4 + c] = channel[i];
    }
    return out;
  }
  if (auto* drop = dynamic_cast<const openfl::filters::DropShadowFilter*>(&filter)) {
    return shadow(picture, {drop->distance, drop->angle, drop->color, drop->alpha, drop->blurX, drop->blurY,
                            drop->strength, drop->quality, drop->inner, drop->knockout, drop->hideObject});
  }
  if (auto* colors = dynamic_cast<const openfl::filters::ColorMatrixFilter*>(&filter)) {
    ReferencePicture out(picture.width, picture.height);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
      const double* p = &picture.rgba[i];
      // Straight channels 0..255; a clear pixel is clear black.
      const double in[4] = {p[3] > 0 ? p[0] / p[3] * 255 : 0, p[3] > 0 ? p[1] / p[3] * 255 : 0,
                            p[3] > 0 ? p[2] / p[3] * 255 : 0, p[3] * 255};
      double result[4];
      for (int row = 0; row < 4; ++row) {
        double sum = colors->matrix[std::size_t(row) * 5 + 4];
        for (int column = 0; column < 4; ++column) sum += colors->matrix[std::size_t(row) * 5 + column] * in[column];
        result[row] = std::clamp(sum, 0.0, 255.0) / 255;
      }
      for (int c = 0; c < 3; ++c) out.rgba[i + c] = result[c] * result[3];
      out.rgba[i + 3] = result[3];
    }
    return out;
  }
  if (auto* glow = dynamic_cast<const openfl::filters::GlowFilter*>(&filter)) {
    // A glow is a shadow with no offset that never hides the object.
    return shadow(picture, {0, 0, glow->color, glow->alpha, glow->blurX, glow->blurY, glow->strength, glow->quality,
                            glow->inner, glow->knockout, false});
  }
  return picture;
}

}  // namespace vesk::test
