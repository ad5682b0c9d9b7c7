/*
 * Compiles a vertex and a fragment shader and links them into a program. On a failed compile or
 * link it reads GL's info log into a string, deletes the objects made so far, and throws
 * runtime::Error. The shaders are deleted right after linking, whether or not the link succeeds.
 */
#include "openfl/_internal/renderer/gl/GlShader.h"

#include <string>
#include <vector>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

namespace {
template <typename GetLength, typename GetLog>
std::string infoLog(GetLength getLength, GetLog getLog) {
  GLint length = 0;
  getLength(&length);
  // The extra byte and the zero fill keep the log NUL-terminated. A reported length of 0 gives an
  // empty string.
  std::vector<char> log(std::size_t(length > 0 ? length : 0) + 1, '\0');
  getLog(GLsizei(log.size()), log.data());
  return log.data();
}
}  // namespace

GLuint GlShader::compile(GLenum kind, const char* source, const char* what) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  std::string log = infoLog([&](GLint* length) { glGetShaderiv(shader, GL_INFO_LOG_LENGTH, length); },
                            [&](GLsizei size, char* out) { glGetShaderInfoLog(shader, size, nullptr, out); });
  glDeleteShader(shader);
  throw runtime::Error(std::string("Could not compile the ") + what + " shader: " + log);
}

GLuint GlShader::link(const char* vertexSource, const char* fragmentSource, const char* what) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, what);
  GLuint fragment = 0;
  try {
    fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Shaders still attached are only flagged for deletion, so the program keeps them until it is
  // deleted itself.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  std::string log = infoLog([&](GLint* length) { glGetProgramiv(program, GL_INFO_LOG_LENGTH, length); },
                            [&](GLsizei size, char* out) { glGetProgramInfoLog(program, size, nullptr, out); });
  glDeleteProgram(program);
  throw runtime::Error(std::string("Could not link the ") + what + " program: " + log);
}

}  // namespace openfl::_internal::renderer::gl
