#include "openfl/_internal/renderer/gl/GlBlurPass.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

GlBlurPass::GlBlurPass() : partialSums_(kPartialSums), box_(kBox) {}

void GlBlurPass::apply(const GlFilterSurface& source, GlFilterSurface& target, double box, bool horizontal) {
  const double radius = box > 1 ? (box - 1) / 2 : 0;
  const int whole = int(std::floor(radius));
  const float edge = float(radius - whole);
  const int span = 2 * whole + 1;
  // Partial sums pay once they save more taps than they cost.
  const int count = span >= 16 ? int(std::ceil(std::sqrt(double(span)))) : 1;
  const int teeth = count > 1 ? span / count : 0;
  const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);

  std::unique_ptr<GlFilterSurface> partial;
  const int shift = whole;
  if (teeth > 0) {
    partial = std::make_unique<GlFilterSurface>(source.width() + shift * dx, source.height() + shift * dy);
    partial->bindAsTarget();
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
  glBindTexture(GL_TEXTURE_2D, partial ? partial->texture() : source.texture());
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

void GlBlurPass::blur(GlFilterSurface& picture, GlFilterSurface& scratch, double boxX, double boxY, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    if (boxX > 1 && boxY > 1) {
      apply(picture, scratch, boxX, true);
      apply(scratch, picture, boxY, false);
    } else if (boxX > 1 || boxY > 1) {
      // One axis: the second pass only copies back.
      apply(picture, scratch, std::max(boxX, boxY), boxX > 1);
      apply(scratch, picture, 1, true);
    }
  }
}

}  // namespace openfl::_internal::renderer::gl
