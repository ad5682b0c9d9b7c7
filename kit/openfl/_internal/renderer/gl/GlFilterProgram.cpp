/*
 * Links a filter's fragment shader to a vertex shader that needs no vertex data, and draws the one
 * triangle that covers the bound target.
 */
#include "openfl/_internal/renderer/gl/GlFilterProgram.h"

#include "openfl/_internal/renderer/gl/GlShader.h"

namespace openfl::_internal::renderer::gl {

namespace {

// Vertices 0, 1 and 2 give corners (0,0), (2,0) and (0,2), which map to clip space (-1,-1), (3,-1)
// and (-1,3): a triangle that contains the whole [-1,1] square.
const char* const kVertexSource = R"(#version 330 core
void main() {
  // One triangle over the whole target, from the vertex number alone.
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

}  // namespace

GlFilterProgram::GlFilterProgram(const std::string& fragmentSource) {
  program_ = GlShader::link(kVertexSource, fragmentSource.c_str(), "filter");
  glGenVertexArrays(1, &vertexArray_);
}

GlFilterProgram::~GlFilterProgram() {
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

void GlFilterProgram::draw() const {
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace openfl::_internal::renderer::gl
