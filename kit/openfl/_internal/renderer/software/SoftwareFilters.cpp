/*
 * Runs a filter plan over a premultiplied float picture in place, one step after another. Blur
 * steps smooth all four interleaved channels with box passes. Colour matrix steps unpremultiply
 * each pixel, apply the matrix in 0..255 units and premultiply again. Every other step is handled
 * as a shadow: the picture's alpha is copied out, blurred and sampled at an offset, then mixed
 * with the picture. Each blur call reuses one prefix-sum vector across all lines and passes.
 */
#include "openfl/_internal/renderer/software/SoftwareFilters.h"

#include <algorithm>
#include <cmath>

namespace openfl::_internal::renderer::software {

namespace {

// One pass of the box along a line of `count` values, `step` apart (several
// interleaved channels: one call per channel). Prefix sums make it cost the same for
// any box width.
void boxLine(float* line, int count, std::size_t step, double box, std::vector<double>& prefix) {
  // A fractional box gets whole neighbours plus a part-weighted outer pair: box 4 gives radius
  // 1.5, whole 1, edge 0.5, so each value becomes (v[i-1] + v[i] + v[i+1] + 0.5·(v[i-2] + v[i+2]))
  // / 4.
  const double radius = (box - 1) / 2;
  const int whole = int(std::floor(radius));
  const double edge = radius - whole;
  // prefix[0] stays 0, so the sum of from..to is prefix[to + 1] - prefix[from].
  prefix.assign(std::size_t(count) + 1, 0.0);
  for (int i = 0; i < count; ++i) prefix[i + 1] = prefix[i] + line[std::size_t(i) * step];
  auto value = [&](int i) { return i < 0 || i >= count ? 0.0 : double(prefix[i + 1] - prefix[i]); };
  auto sum = [&](int from, int to) {  // from..to inclusive, clear outside
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    return to < from ? 0.0 : prefix[to + 1] - prefix[from];
  };
  // Every sum is read from the prefix array, which was built before this loop, so writing results
  // back into the line does not disturb later values.
  for (int i = 0; i < count; ++i) {
    double total = sum(i - whole, i + whole);
    if (edge > 0) total += edge * (value(i - whole - 1) + value(i + whole + 1));
    // Inside the line the weights add up to the box width, so a flat run keeps its value; near the
    // ends the missing neighbours count as clear and pull values down.
    line[std::size_t(i) * step] = float(total / box);
  }
}

// The value of a one-channel picture at (x, y) in pixel units (centres at +0.5),
// bilinear between the four nearest, clear outside.
float sample(const std::vector<float>& values, int width, int height, double x, double y) {
  // Subtracting half a pixel puts centres on whole numbers: x = 2.5 gives fx = 2 and tx = 0, which
  // is exactly column 2.
  const double fx = x - 0.5, fy = y - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  auto at = [&](double px, double py) -> double {
    if (px < 0 || py < 0 || px >= width || py >= height) return 0;
    return values[std::size_t(py) * width + std::size_t(px)];
  };
  return float((at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) +
               (at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx) * ty);
}

}  // namespace

// An axis whose box is 1 or less is left alone. Each pass blurs rows and then columns.
void SoftwareFilters::blur(std::vector<float>& values, int width, int height, int channels, double boxX, double boxY,
                           int passes) {
  std::vector<double> prefix;
  for (int pass = 0; pass < passes; ++pass) {
    if (boxX > 1) {
      for (int y = 0; y < height; ++y) {
        for (int c = 0; c < channels; ++c) {
          // Along a row, a channel's values lie `channels` floats apart, starting at channel c of
          // the row.
          boxLine(&values[std::size_t(y) * width * channels + c], width, channels, boxX, prefix);
        }
      }
    }
    if (boxY > 1) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
          // Down a column, consecutive values lie one whole row, width·channels floats, apart.
          boxLine(&values[std::size_t(x) * channels + c], height, std::size_t(width) * channels, boxY, prefix);
        }
      }
    }
  }
}

void SoftwareFilters::shadow(const FilterStep& step, FloatPicture& picture) {
  const int width = picture.width, height = picture.height;
  std::vector<float> alpha(std::size_t(width) * height);
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = picture.pixels[i * 4 + 3];
  blur(alpha, width, height, 1, step.blurX, step.blurY, step.passes);
  const float red = float((step.color >> 16) & 0xFF) / 255.0f;
  const float green = float((step.color >> 8) & 0xFF) / 255.0f;
  const float blue = float(step.color & 0xFF) / 255.0f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float* p = picture.at(x, y);
      const float a = p[3];
      // Sampling at the pixel centre minus the offset moves the shadow by +offset.
      const float blurred = sample(alpha, width, height, x + 0.5 - step.offsetX, y + 0.5 - step.offsetY);
      // An inner shadow comes from where coverage is missing, so it uses 1 - blurred.
      float strength = step.inner ? (1 - blurred) : blurred;
      strength = std::min(1.0f, strength * float(step.strength));
      // An inner shadow only shows where the object is.
      if (step.inner) strength *= a;
      const float s = strength * float(step.alpha);
      const float shadow[4] = {red * s, green * s, blue * s, s};
      float keep;    // share of the object kept
      float weight;  // share of the shadow kept
      // With the inner kind the shadow goes over the object. The outer kinds put the object over
      // the shadow: with a = 1 the pixel is unchanged and with a = 0 it becomes the shadow.
      // Knockout keeps the shadow only outside the object, and hideObject keeps the whole shadow.
      if (step.inner) {
        keep = step.knockout || step.hideObject ? 0 : 1 - s;
        weight = 1;
      } else if (step.knockout) {
        keep = 0;
        weight = 1 - a;
      } else if (step.hideObject) {
        keep = 0;
        weight = 1;
      } else {
        keep = 1;
        weight = 1 - a;
      }
      for (int c = 0; c < 4; ++c) p[c] = p[c] * keep + shadow[c] * weight;
    }
  }
}

// Matrix rows are five values each, row-major. Their fifth value is an offset in 0..255 units. A
// clear pixel gives zero colour inputs, but its alpha row can still make it visible.
void SoftwareFilters::colorMatrix(const FilterStep& step, FloatPicture& picture) {
  const auto& m = step.matrix;
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    float* p = &picture.pixels[i];
    const double a = p[3];
    double in[4] = {0, 0, 0, a * 255};
    if (a > 0) {
      for (int c = 0; c < 3; ++c) in[c] = p[c] / a * 255;
    }
    double out[4];
    for (int row = 0; row < 4; ++row) {
      const double* r = &m[std::size_t(row) * 5];
      out[row] = std::clamp(r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4], 0.0, 255.0) / 255;
    }
    for (int c = 0; c < 3; ++c) p[c] = float(out[c] * out[3]);
    p[3] = float(out[3]);
  }
}

void SoftwareFilters::apply(const FilterPlan& plan, FloatPicture& picture) {
  // An empty picture has nothing to filter.
  if (picture.width <= 0 || picture.height <= 0) return;
  for (const FilterStep& step : plan.steps()) {
    if (step.kind == FilterStep::Kind::BLUR) {
      blur(picture.pixels, picture.width, picture.height, 4, step.blurX, step.blurY, step.passes);
    } else if (step.kind == FilterStep::Kind::COLOR_MATRIX) {
      colorMatrix(step, picture);
    } else {
      // Any kind that is neither blur nor colour matrix is drawn as a shadow.
      shadow(step, picture);
    }
  }
}

}  // namespace openfl::_internal::renderer::software
