#pragma once
// A shader program of one fragment shader over a triangle that covers the whole
// target, with its own vertex array (a core context draws nothing without one).
// Compile and link errors throw with GL's log.

#include <epoxy/gl.h>

#include <string>

namespace openfl::_internal::renderer::gl {

class GlFilterProgram {
 public:
  explicit GlFilterProgram(const std::string& fragmentSource);
  ~GlFilterProgram();

  GlFilterProgram(const GlFilterProgram&) = delete;
  GlFilterProgram& operator=(const GlFilterProgram&) = delete;

  void use() const { glUseProgram(program_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  // Draws the covering triangle into the bound framebuffer.
  void draw() const;

 private:
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
