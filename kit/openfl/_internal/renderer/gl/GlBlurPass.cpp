#include "openfl/_internal/renderer/gl/GlBlurPass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace openfl::_internal::renderer::gl {

namespace {

// What the passes read of a texel: all of it, or for a shadow's blur its alpha alone
// (an alpha-only surface reads back its one channel as alpha). Written out, a single
// value fills every channel, so an alpha-only target keeps it in its one.
const char* const kTexel = R"(
#ifdef ALPHA_ONLY
#define Texel float
#define TEXEL(t) ((t).a)
#else
#define Texel vec4
#define TEXEL(t) (t)
#endif
// A texel of `picture`, clear outside it.
Texel at(sampler2D picture, ivec2 p) {
  ivec2 size = textureSize(picture, 0);
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return Texel(0.0);
  return TEXEL(texelFetch(picture, p, 0));
}
)";

std::string variant(const char* body, bool alphaOnly, int kernelTaps = 1) {
  return std::string("#version 330 core\n") + (alphaOnly ? "#define ALPHA_ONLY\n" : "") + "#define KERNEL_TAPS " +
         std::to_string(kernelTaps) + "\n" + kTexel + body;
}

// partial(q) = the sum of `count` source texels from q on, stored at q + shift so
// that windows starting before the picture have a place too.
const char* const kPartialSums = R"(
uniform sampler2D source;
uniform ivec2 direction;
uniform int count;
uniform int shift;
out vec4 colour;
Texel at(ivec2 p) { return at(source, p); }
void main() {
  ivec2 start = ivec2(gl_FragCoord.xy) - direction * shift;
  Texel sum = Texel(0.0);
  for (int t = 0; t < count; ++t) sum += at(start + direction * t);
  colour = vec4(sum);
}
)";

// The box of 2 whole + 1 texels and the fractional edges beyond it: `teeth` partial
// sums of `count` texels, then the texels the partial sums leave.
const char* const kBox = R"(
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
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  Texel sum = Texel(0.0);
  for (int j = 0; j < teeth; ++j) sum += at(partial, p + direction * (shift - whole + j * count));
  for (int t = -whole + teeth * count; t <= whole; ++t) sum += at(source, p + direction * t);
  if (edge > 0.0) sum += edge * (at(source, p - direction * (whole + 1)) + at(source, p + direction * (whole + 1)));
  colour = vec4(sum / box);
}
)";

// Each texel the mean of its block of `factor` source texels, the blocks laid from
// `offset` on; source texels past the edges count as clear.
const char* const kShrink = R"(
uniform sampler2D source;
uniform ivec2 factor;
uniform ivec2 offset;
out vec4 colour;
void main() {
  ivec2 origin = offset + ivec2(gl_FragCoord.xy) * factor;
  ivec2 start = max(origin, ivec2(0));
  ivec2 end = min(origin + factor, textureSize(source, 0));
  Texel sum = Texel(0.0);
  for (int y = start.y; y < end.y; ++y) {
    for (int x = start.x; x < end.x; ++x) sum += TEXEL(texelFetch(source, ivec2(x, y), 0));
  }
  colour = vec4(sum / float(factor.x * factor.y));
}
)";

// The small picture read back at full size between its texels' centres (bilinear,
// clear outside).
const char* const kGrow = R"(
uniform sampler2D small;
uniform vec2 factor;
out vec4 colour;
void main() {
  colour = vec4(TEXEL(texture(small, gl_FragCoord.xy / factor / vec2(textureSize(small, 0)))));
}
)";

struct BoxReach {
  int whole = 0;
  float edge = 0;
};

BoxReach reachOf(double box) {
  const double radius = box > 1 ? (box - 1) / 2 : 0;
  const int whole = int(std::floor(radius));
  return {whole, float(radius - whole)};
}

// Repeated boxes merged into one kernel: `weights` from offset -radius to radius.
const char* const kKernel = R"(
uniform sampler2D source;
uniform ivec2 direction;
uniform int radius;
uniform float weights[KERNEL_TAPS];
out vec4 colour;
Texel at(ivec2 p) { return at(source, p); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  Texel sum = Texel(0.0);
  for (int k = -radius; k <= radius; ++k) sum += weights[k + radius] * at(p + direction * k);
  colour = vec4(sum);
}
)";

// The widest merged kernel: past it the repeated passes (with partial sums for
// wide boxes) take fewer taps.
constexpr int kMostKernelRadius = 24;

// The kernel of `passes` boxes of `box` texels in a row, or nothing when it is
// wider than kMostKernelRadius. Outside the picture the passes read clear where the
// merged kernel reads what the first passes spread there; the picture holds the
// blur's whole reach around what is drawn, so both agree.
std::vector<float> mergedKernel(double box, int passes) {
  const auto [whole, edge] = reachOf(box);
  const int reach = whole + (edge > 0 ? 1 : 0);
  if (passes < 2 || passes * reach > kMostKernelRadius) return {};
  std::vector<double> one(std::size_t(2 * reach + 1), 1 / box);
  if (edge > 0) one.front() = one.back() = edge / box;
  std::vector<double> merged = one;
  for (int pass = 1; pass < passes; ++pass) {
    std::vector<double> next(merged.size() + one.size() - 1, 0.0);
    for (std::size_t i = 0; i < merged.size(); ++i) {
      for (std::size_t j = 0; j < one.size(); ++j) next[i + j] += merged[i] * one[j];
    }
    merged = std::move(next);
  }
  return std::vector<float>(merged.begin(), merged.end());
}

// Texels of the small picture the box must still span for the shrink to pay: below
// it the block means and the bilinear read show against the reference. A single box
// keeps its sharp corners, so it needs a wider one.
constexpr double kSmallBoxSmooth = 12;
constexpr double kSmallBoxSharp = 48;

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

GlBlurPass::Programs::Programs(bool alphaOnly)
    : partialSums(variant(kPartialSums, alphaOnly)),
      box(variant(kBox, alphaOnly)),
      shrink(variant(kShrink, alphaOnly)),
      grow(variant(kGrow, alphaOnly)),
      kernel(variant(kKernel, alphaOnly, 2 * kMostKernelRadius + 1)) {}

GlBlurPass::Programs& GlBlurPass::programsFor(const GlFilterSurface& target) {
  auto& programs = programs_[target.alphaOnly() ? 1 : 0];
  if (!programs) programs = std::make_unique<Programs>(target.alphaOnly());
  return *programs;
}

GlBlurPass::GlBlurPass(GlFilterSurfacePool& surfaces) : surfaces_(surfaces) {
  glGenSamplers(1, &growSampler_);
  glSamplerParameteri(growSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(growSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The small picture's outer half texels lie inside the picture: they hold the edge.
  glSamplerParameteri(growSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(growSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlBlurPass::~GlBlurPass() { glDeleteSamplers(1, &growSampler_); }

void GlBlurPass::apply(const GlFilterSurface& source, GlFilterSurface& target, double box, bool horizontal) {
  const auto [whole, edge] = reachOf(box);
  const int span = 2 * whole + 1;
  // Partial sums pay once they save more taps than they cost.
  const int count = span >= 16 ? int(std::ceil(std::sqrt(double(span)))) : 1;
  const int teeth = count > 1 ? span / count : 0;
  const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  Programs& programs = programsFor(target);
  std::optional<GlFilterSurfacePool::Lease> partial;
  const int shift = whole;
  if (teeth > 0) {
    // Sums of many texels need full floats.
    partial.emplace(surfaces_.acquire(
        source.width() + shift * dx, source.height() + shift * dy,
        target.alphaOnly() ? GlFilterSurface::Format::ALPHA_FLOAT : GlFilterSurface::Format::RGBA_FLOAT));
    (*partial)->bindAsTarget();
    const GlFilterProgram& sums = programs.partialSums;
    sums.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture());
    glUniform1i(sums.uniform("source"), 0);
    glUniform2i(sums.uniform("direction"), dx, dy);
    glUniform1i(sums.uniform("count"), count);
    glUniform1i(sums.uniform("shift"), shift);
    sums.draw();
  }

  target.bindAsTarget();
  const GlFilterProgram& boxSum = programs.box;
  boxSum.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, partial ? (*partial)->texture() : source.texture());
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(boxSum.uniform("source"), 0);
  glUniform1i(boxSum.uniform("partial"), 1);
  glUniform2i(boxSum.uniform("direction"), dx, dy);
  glUniform1i(boxSum.uniform("whole"), whole);
  glUniform1f(boxSum.uniform("edge"), edge);
  glUniform1f(boxSum.uniform("box"), box > 1 ? float(box) : 1.0f);
  glUniform1i(boxSum.uniform("teeth"), teeth);
  glUniform1i(boxSum.uniform("count"), count);
  glUniform1i(boxSum.uniform("shift"), shift);
  boxSum.draw();
}

void GlBlurPass::applyKernel(const GlFilterSurface& source, GlFilterSurface& target, const std::vector<float>& weights,
                             bool horizontal) {
  const GlFilterProgram& program = programsFor(target).kernel;
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  target.bindAsTarget();
  program.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glUniform1i(program.uniform("source"), 0);
  glUniform2i(program.uniform("direction"), horizontal ? 1 : 0, horizontal ? 0 : 1);
  glUniform1i(program.uniform("radius"), int(weights.size() / 2));
  glUniform1fv(program.uniform("weights"), GLsizei(weights.size()), weights.data());
  program.draw();
}

void GlBlurPass::blur(const GlFilterSurface& source, GlFilterSurface& target, GlFilterSurface& scratch, double boxX,
                      double boxY, int passes) {
  const int factorX = shrinkFactor(boxX, passes), factorY = shrinkFactor(boxY, passes);
  if (factorX == 1 && factorY == 1) {
    blurAtFullSize(source, target, scratch, boxX, boxY, passes);
    return;
  }
  // A wide box blurs about as well on a picture shrunk by a power of two, at a
  // fraction of the taps, and reads back bilinearly (at full floats: llvmpipe's
  // bilinear reads of half floats strayed past 1.5 of 255 on wide shadows).
  const auto smallFormat =
      target.alphaOnly() ? GlFilterSurface::Format::ALPHA_FLOAT : GlFilterSurface::Format::RGBA_FLOAT;
  auto small = surfaces_.acquire((source.width() + factorX - 1) / factorX, (source.height() + factorY - 1) / factorY,
                                 smallFormat);
  auto smallScratch = surfaces_.acquire(small->width(), small->height(), smallFormat);
  shrink(source.texture(), 0, 0, factorX, factorY, *small);

  blurAtFullSize(*small, *small, *smallScratch, smallBox(boxX, factorX, passes), smallBox(boxY, factorY, passes),
                 passes);

  target.bindAsTarget();
  const GlFilterProgram& grow = programsFor(target).grow;
  grow.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, small->texture());
  glBindSampler(0, growSampler_);
  glUniform1i(grow.uniform("small"), 0);
  glUniform2f(grow.uniform("factor"), float(factorX), float(factorY));
  grow.draw();
  glBindSampler(0, 0);
}

void GlBlurPass::shrink(GLuint texture, int offsetX, int offsetY, int factorX, int factorY, GlFilterSurface& target) {
  const GlFilterProgram& program = programsFor(target).shrink;
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  target.bindAsTarget();
  program.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(program.uniform("source"), 0);
  glUniform2i(program.uniform("factor"), factorX, factorY);
  glUniform2i(program.uniform("offset"), offsetX, offsetY);
  program.draw();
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
  // Repeated small boxes run as one pass of their merged kernel: as many taps, a
  // fraction of the passes over the picture.
  const std::vector<float> kernelX = alongX ? mergedKernel(boxX, passes) : std::vector<float>();
  const std::vector<float> kernelY = alongY ? mergedKernel(boxY, passes) : std::vector<float>();
  if (!kernelX.empty()) {
    applyKernel(*from, scratch, kernelX, true);
    finish();
  }
  if (!kernelY.empty()) {
    applyKernel(*from, scratch, kernelY, false);
    finish();
  }
  const bool repeatX = alongX && kernelX.empty(), repeatY = alongY && kernelY.empty();
  for (int pass = 0; pass < passes && (repeatX || repeatY); ++pass) {
    if (repeatX) {
      apply(*from, scratch, boxX, true);
      finish();
    }
    if (repeatY) {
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
