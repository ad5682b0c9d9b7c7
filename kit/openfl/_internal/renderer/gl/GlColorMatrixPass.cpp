/*
 * Runs a 4 x 5 colour matrix over a premultiplied texture into a target of the same size. The
 * shader divides out alpha, applies the matrix and offset, clamps to 0..1 and multiplies alpha
 * back in. Clear pixels stay clear, with no division by zero.
 */
#include "openfl/_internal/renderer/gl/GlColorMatrixPass.h"

namespace openfl::_internal::renderer::gl {

namespace {

const char* const kColorMatrix = R"(#version 330 core
uniform sampler2D source;
uniform mat4 scale;   // the matrix's first four columns, one row of the filter a column
uniform vec4 offset;  // its fifth column, in 0..1
out vec4 colour;
void main() {
  vec4 p = texelFetch(source, ivec2(gl_FragCoord.xy), 0);
  vec4 straight = p.a > 0.0 ? vec4(p.rgb / p.a, p.a) : vec4(0.0);
  vec4 result = clamp(straight * scale + offset, 0.0, 1.0);
  colour = vec4(result.rgb * result.a, result.a);
}
)";

}  // namespace

GlColorMatrixPass::GlColorMatrixPass() : program_(kColorMatrix) {}

void GlColorMatrixPass::apply(const GlFilterSurface& source, GlFilterSurface& target, const FilterStep& step) {
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  target.bindAsTarget();
  program_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture());
  glUniform1i(program_.uniform("source"), 0);
  // Column-major: element [row][column] of the GLSL matrix is the filter's (column, row),
  // so that vector * matrix gives one filter row per result channel.
  float scale[16];
  float offset[4];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column)
      scale[row * 4 + column] = float(step.matrix[std::size_t(row) * 5 + column]);
    // The fifth column is in 0..255 while the shader works in 0..1, so an offset of 51 becomes
    // 0.2.
    offset[row] = float(step.matrix[std::size_t(row) * 5 + 4] / 255);
  }
  glUniformMatrix4fv(program_.uniform("scale"), 1, GL_FALSE, scale);
  glUniform4fv(program_.uniform("offset"), 1, offset);
  program_.draw();
}

}  // namespace openfl::_internal::renderer::gl
