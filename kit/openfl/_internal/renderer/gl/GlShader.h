#pragma once
// Builds GL shader programs from their sources. Compile and link failures throw
// with GL's own log, after deleting what was made.

#include <epoxy/gl.h>

namespace openfl::_internal::renderer::gl {

class GlShader {
 public:
  // A linked program of a vertex and a fragment shader; `what` names it in errors.
  static GLuint link(const char* vertexSource, const char* fragmentSource, const char* what);

 private:
  static GLuint compile(GLenum kind, const char* source, const char* what);
};

}  // namespace openfl::_internal::renderer::gl
