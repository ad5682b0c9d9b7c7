#include "openfl/_internal/renderer/gl/GlFilterProgram.h"

#include <vector>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

namespace {

const char* const kVertexSource = R"(#version 330 core
void main() {
  // One triangle over the whole target, from the vertex number alone.
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::size_t(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw runtime::Error(std::string("Filter shader does not compile: ") + log.data());
  }
  return shader;
}

}  // namespace

GlFilterProgram::GlFilterProgram(const char* fragmentSource) {
  GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource);
  GLuint fragment = 0;
  try {
    fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::size_t(length) + 1, '\0');
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    glDeleteProgram(program_);
    throw runtime::Error(std::string("Filter shader does not link: ") + log.data());
  }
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
