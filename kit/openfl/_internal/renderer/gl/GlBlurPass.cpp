#include "openfl/_internal/renderer/gl/GlBlurPass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace openfl::_internal::renderer::gl {

namespace {

// partial(q) = the sum of `count` source texels from q on, stored at q + shift so
// that windows starting before the picture have a place too.
const char* const kPartialSums = R"(#version 330 core
uniform sampler2D source;
uniform ivec2 direction;
uniform int count;
uniform int shift;
out vec4 colour;
vec4 at(ivec2 p) {
  ivec2 size = textureSize(source, 0);
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return vec4(0.0);
  return texelFetch(source, p, 0);
}
void main() {
  ivec2 start = ivec2(gl_FragCoord.xy) - direction * shift;
  vec4 sum = vec4(0.0);
  for (int t = 0; t < count; ++t) sum += at(start + direction * t);
  colour = sum;
}
)";

// The box of 2 whole + 1 texels and the fractional edges beyond it: `teeth` partial
// sums of `count` texels, then the texels the partial sums leave.
const char* const kBox = R"(#version 330 core
uniform sampler2D source;
uniform sampler2D partial;
uniform ivec2 direction;
uniform int whole;
uniform float edge;
uniform float box;
uniform int teeth;
uniform int count;
uniform int shift;
out vec4 colour;
vec4 at(sampler2D picture, ivec2 p) {
  ivec2 size = textureSize(picture, 0);
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return vec4(0.0);
  return texelFetch(picture, p, 0);
}
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  for (int j = 0; j < teeth; ++j) sum += at(partial, p + direction * (shift - whole + j * count));
  for (int t = -whole + teeth * count; t <= whole; ++t) sum += at(source, p + direction * t);
  if (edge > 0.0) sum += edge * (at(source, p - direction * (whole + 1)) + at(source, p + direction * (whole + 1)));
  colour = sum / box;
}
)";

// Each texel the mean of its block of `factor` source texels; source texels past the
// edge count as clear.
const char* const kShrink = R"(#version 330 core
uniform sampler2D source;
uniform ivec2 factor;
out vec4 colour;
void main() {
  ivec2 origin = ivec2(gl_FragCoord.xy) * factor;
  ivec2 end = min(origin + factor, textureSize(source, 0));
  vec4 sum = vec4(0.0);
  for (int y = origin.y; y < end.y; ++y) {
    for (int x = origin.x; x < end.x; ++x) sum += texelFetch(source, ivec2(x, y), 0);
  }
  colour = sum / float(factor.x * factor.y);
}
)";

// The small picture read back at full size between its texels' centres (bilinear,
// clear outside).
const char* const kGrow = R"(#version 330 core
uniform sampler2D small;
uniform vec2 factor;
out vec4 colour;
void main() {
  colour = texture(small, gl_FragCoord.xy / factor / vec2(textureSize(small, 0)));
}
)";

// Texels of the small picture the box must still span for the shrink to pay: below
// it the block means and the bilinear read show against the reference. A single box
// keeps its sharp corners, so it needs a wider one.
constexpr double kSmallBoxSmooth = 12;
constexpr double kSmallBoxSharp = 48;

struct BoxReach {
  int whole = 0;
  float edge = 0;
};

BoxReach reachOf(double box) {
  const double radius = box > 1 ? (box - 1) / 2 : 0;
  const int whole = int(std::floor(radius));
  return {whole, float(radius - whole)};
}

int shrinkFactor(double box, int passes) {
  const double least = passes > 1 ? kSmallBoxSmooth : kSmallBoxSharp;
  int factor = 1;
  while (box / (2 * factor) >= least) factor *= 2;
  return factor;
}

// The box on the small picture whose passes, with the block mean (variance f^2/12)
// and the bilinear read (f^2/6), spread as far as the `passes` boxes of `box` do.
double smallBox(double box, int factor, int passes) {
  if (factor == 1) return box;
  const double scaled = box / factor;
  return std::sqrt(std::max(scaled * scaled - 3.0 / passes, 1.0));
}

}  // namespace

GlBlurPass::GlBlurPass(GlFilterSurfacePool& surfaces)
    : surfaces_(surfaces), partialSums_(kPartialSums), box_(kBox), shrink_(kShrink), grow_(kGrow) {
  glGenSamplers(2, samplers_);
  const float clear[4] = {0, 0, 0, 0};
  for (GLuint sampler : samplers_) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, clear);
  }
  // The small picture's outer half texels lie inside the picture: they hold the edge.
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
    glSamplerParameteri(samplers_[kGrowSampler], wrap, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplers_[kBetweenSampler], wrap, GL_CLAMP_TO_BORDER);
  }
}

GlBlurPass::~GlBlurPass() { glDeleteSamplers(2, samplers_); }

void GlBlurPass::apply(const GlFilterSurface& source, GlFilterSurface& target, double box, bool horizontal) {
  const auto [whole, edge] = reachOf(box);
  const int span = 2 * whole + 1;
  // Partial sums pay once they save more taps than they cost.
  const int count = span >= 16 ? int(std::ceil(std::sqrt(double(span)))) : 1;
  const int teeth = count > 1 ? span / count : 0;
  const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  std::optional<GlFilterSurfacePool::Lease> partial;
  const int shift = whole;
  if (teeth > 0) {
    partial.emplace(surfaces_.acquire(source.width() + shift * dx, source.height() + shift * dy));
    (*partial)->bindAsTarget();
    partialSums_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture());
    glUniform1i(partialSums_.uniform("source"), 0);
    glUniform2i(partialSums_.uniform("direction"), dx, dy);
    glUniform1i(partialSums_.uniform("count"), count);
    glUniform1i(partialSums_.uniform("shift"), shift);
    partialSums_.draw();
  }

  target.bindAsTarget();
  box_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, partial ? (*partial)->texture() : source.texture());
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(box_.uniform("source"), 0);
  glUniform1i(box_.uniform("partial"), 1);
  glUniform2i(box_.uniform("direction"), dx, dy);
  glUniform1i(box_.uniform("whole"), whole);
  glUniform1f(box_.uniform("edge"), edge);
  glUniform1f(box_.uniform("box"), box > 1 ? float(box) : 1.0f);
  glUniform1i(box_.uniform("teeth"), teeth);
  glUniform1i(box_.uniform("count"), count);
  glUniform1i(box_.uniform("shift"), shift);
  box_.draw();
}

void GlBlurPass::blur(const GlFilterSurface& source, GlFilterSurface& target, GlFilterSurface& scratch, double boxX,
                      double boxY, int passes) {
  const int factorX = shrinkFactor(boxX, passes), factorY = shrinkFactor(boxY, passes);
  if (factorX == 1 && factorY == 1) {
    blurAtFullSize(source, target, scratch, boxX, boxY, passes);
    return;
  }
  // A wide box blurs about as well on a picture shrunk by a power of two, at a
  // fraction of the taps, and reads back bilinearly.
  auto small = surfaces_.acquire((source.width() + factorX - 1) / factorX, (source.height() + factorY - 1) / factorY);
  auto smallScratch = surfaces_.acquire(small->width(), small->height());
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  small->bindAsTarget();
  shrink_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glUniform1i(shrink_.uniform("source"), 0);
  glUniform2i(shrink_.uniform("factor"), factorX, factorY);
  shrink_.draw();

  blurAtFullSize(*small, *small, *smallScratch, smallBox(boxX, factorX, passes), smallBox(boxY, factorY, passes),
                 passes);

  target.bindAsTarget();
  grow_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, small->texture());
  glBindSampler(0, samplers_[kGrowSampler]);
  glUniform1i(grow_.uniform("small"), 0);
  glUniform2f(grow_.uniform("factor"), float(factorX), float(factorY));
  grow_.draw();
  glBindSampler(0, 0);
}

void GlBlurPass::blurAtFullSize(const GlFilterSurface& source, GlFilterSurface& target, GlFilterSurface& scratch,
                                double boxX, double boxY, int passes) {
  // Every pass draws into scratch and trades it with target, which then holds the
  // result so far (also when it is the source).
  const GlFilterSurface* from = &source;
  auto finish = [&] {
    target.swap(scratch);
    from = &target;
  };
  // One axis at a time even for small boxes: on llvmpipe the taps of a box over both
  // axes at once cost more than the second pass does.
  const bool alongX = boxX > 1, alongY = boxY > 1;
  for (int pass = 0; pass < passes && (alongX || alongY); ++pass) {
    if (alongX) {
      apply(*from, scratch, boxX, true);
      finish();
    }
    if (alongY) {
      apply(*from, scratch, boxY, false);
      finish();
    }
  }
  if (from != &target) {
    // Nothing to blur: the source as it is.
    apply(source, scratch, 1, true);
    target.swap(scratch);
  }
}

}  // namespace openfl::_internal::renderer::gl
