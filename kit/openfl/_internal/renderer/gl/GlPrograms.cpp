#include "openfl/_internal/renderer/gl/GlPrograms.h"

#include <string>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

using display::BlendMode;

namespace {

const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
uniform vec2 targetSize;
out vec2 texCoord;
void main() {
  texCoord = uv;
  // Target pixels have their origin at the top left.
  gl_Position = vec4(position.x / targetSize.x * 2.0 - 1.0, 1.0 - position.y / targetSize.y * 2.0, 0.0, 1.0);
}
)";

const char* const kQuadFragment = R"(#version 330 core
in vec2 texCoord;
uniform sampler2D picture;
uniform vec4 multiplier;
uniform vec4 offset;
uniform bool transformed;
out vec4 color;
void main() {
  vec4 c = texture(picture, texCoord);
  if (transformed) {
    // The transform works on straight colour; a clear pixel stays clear.
    if (c.a <= 0.0) discard;
    float a = clamp(c.a * multiplier.a + offset.a, 0.0, 1.0);
    vec3 rgb = clamp(c.rgb / c.a * multiplier.rgb + offset.rgb, 0.0, 1.0);
    c = vec4(rgb * a, a);
  }
  color = c;
}
)";

// Every formula works on premultiplied colour: s is the layer, d the backdrop.
// Separable modes mix B(straight s, straight d) where both cover, each alone where
// only one does.
const char* const kCompositeFragment = R"(#version 330 core
uniform sampler2D layer;
uniform sampler2D backdrop;
uniform sampler2D mask;
uniform int mode;
uniform bool masked;
out vec4 color;

vec4 mixed(vec4 s, vec4 d, vec3 blended) {
  return vec4(s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.a * d.a * blended, s.a + d.a - s.a * d.a);
}
vec3 straight(vec4 c) { return c.a > 0.0 ? c.rgb / c.a : vec3(0.0); }
vec3 hardlight(vec3 top, vec3 bottom) {
  vec3 low = 2.0 * top * bottom;
  vec3 high = 1.0 - 2.0 * (1.0 - top) * (1.0 - bottom);
  return mix(low, high, step(0.5, top));
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 s = texelFetch(layer, p, 0);
  if (masked) s *= texelFetch(mask, p, 0).a;
  vec4 d = texelFetch(backdrop, p, 0);
  vec3 cs = straight(s), cd = straight(d);
  vec4 over = s + d * (1.0 - s.a);
  if (mode == 1) color = mixed(s, d, cs * cd);                                  // multiply
  else if (mode == 2) color = s + d - s * d;                                    // screen
  else if (mode == 3) color = mixed(s, d, max(cs, cd));                         // lighten
  else if (mode == 4) color = mixed(s, d, min(cs, cd));                         // darken
  else if (mode == 5) color = mixed(s, d, abs(cs - cd));                        // difference
  else if (mode == 6) color = min(s + d, 1.0);                                  // add
  else if (mode == 7) color = vec4(max(d.rgb - s.rgb, 0.0), over.a);            // subtract
  else if (mode == 8) color = vec4((d.a - d.rgb) * s.a + d.rgb * (1.0 - s.a), d.a);  // invert
  else if (mode == 9) color = d * s.a;                                          // alpha
  else if (mode == 10) color = d * (1.0 - s.a);                                 // erase
  else if (mode == 11) color = mixed(s, d, hardlight(cd, cs));                  // overlay
  else if (mode == 12) color = mixed(s, d, hardlight(cs, cd));                  // hardlight
  else color = over;                                                            // normal, layer, shader
}
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw runtime::Error(std::string("Could not compile a GL shader: ") + log);
  }
  return shader;
}

GLuint link(const char* vertexSource, const char* fragmentSource) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw runtime::Error(std::string("Could not link a GL program: ") + log);
  }
  return program;
}

}  // namespace

GlPrograms::GlPrograms() {
  quadProgram_ = link(kQuadVertex, kQuadFragment);
  quadTargetSize_ = glGetUniformLocation(quadProgram_, "targetSize");
  quadMultiplier_ = glGetUniformLocation(quadProgram_, "multiplier");
  quadOffset_ = glGetUniformLocation(quadProgram_, "offset");
  quadTransformed_ = glGetUniformLocation(quadProgram_, "transformed");
  glUseProgram(quadProgram_);
  glUniform1i(glGetUniformLocation(quadProgram_, "picture"), 0);

  compositeProgram_ = link(kQuadVertex, kCompositeFragment);
  compositeTargetSize_ = glGetUniformLocation(compositeProgram_, "targetSize");
  compositeMode_ = glGetUniformLocation(compositeProgram_, "mode");
  compositeMasked_ = glGetUniformLocation(compositeProgram_, "masked");
  glUseProgram(compositeProgram_);
  glUniform1i(glGetUniformLocation(compositeProgram_, "layer"), 0);
  glUniform1i(glGetUniformLocation(compositeProgram_, "backdrop"), 1);
  glUniform1i(glGetUniformLocation(compositeProgram_, "mask"), 2);
  glUseProgram(0);

  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(Quad), nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
  glBindVertexArray(0);
}

GlPrograms::~GlPrograms() {
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(quadProgram_);
  glDeleteProgram(compositeProgram_);
}

void GlPrograms::upload(const Quad& quad) {
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Quad), &quad);
}

void GlPrograms::drawQuad(const Quad& quad, int targetWidth, int targetHeight,
                          const geom::ColorTransform& colorTransform) {
  glUseProgram(quadProgram_);
  glUniform2f(quadTargetSize_, float(targetWidth), float(targetHeight));
  const bool transformed = !colorTransform.isIdentity();
  glUniform1i(quadTransformed_, transformed ? 1 : 0);
  if (transformed) {
    glUniform4f(quadMultiplier_, float(colorTransform.redMultiplier), float(colorTransform.greenMultiplier),
                float(colorTransform.blueMultiplier), float(colorTransform.alphaMultiplier));
    glUniform4f(quadOffset_, float(colorTransform.redOffset / 255), float(colorTransform.greenOffset / 255),
                float(colorTransform.blueOffset / 255), float(colorTransform.alphaOffset / 255));
  }
  upload(quad);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlPrograms::composite(BlendMode mode, bool masked, int x, int y, int width, int height, int targetWidth,
                           int targetHeight) {
  glUseProgram(compositeProgram_);
  glUniform2f(compositeTargetSize_, float(targetWidth), float(targetHeight));
  glUniform1i(compositeMode_, blendCode(mode));
  glUniform1i(compositeMasked_, masked ? 1 : 0);
  const float l = float(x), t = float(y), r = float(x + width), b = float(y + height);
  upload(Quad{{{l, t, 0, 0}, {r, t, 0, 0}, {l, b, 0, 0}, {r, b, 0, 0}}});
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

int GlPrograms::blendCode(BlendMode mode) {
  switch (mode) {
    case BlendMode::MULTIPLY:
      return 1;
    case BlendMode::SCREEN:
      return 2;
    case BlendMode::LIGHTEN:
      return 3;
    case BlendMode::DARKEN:
      return 4;
    case BlendMode::DIFFERENCE:
      return 5;
    case BlendMode::ADD:
      return 6;
    case BlendMode::SUBTRACT:
      return 7;
    case BlendMode::INVERT:
      return 8;
    case BlendMode::ALPHA:
      return 9;
    case BlendMode::ERASE:
      return 10;
    case BlendMode::OVERLAY:
      return 11;
    case BlendMode::HARDLIGHT:
      return 12;
    default:
      return 0;
  }
}

}  // namespace openfl::_internal::renderer::gl
