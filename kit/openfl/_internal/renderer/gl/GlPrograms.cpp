/*
 * Builds two programs on one vertex shader that reads the quad's four corners from a uniform array
 * indexed by gl_VertexID, so every draw is a four-vertex triangle strip with an attribute-less
 * vertex array bound. drawQuad draws a picture with premultiplied over blending, optionally
 * through a colour transform and antialiased edges. composite instead reads layer, backdrop and
 * mask at each fragment's own pixel and writes the result with GL blending off. Uniform locations
 * are looked up once, in the constructor.
 */
#include "openfl/_internal/renderer/gl/GlPrograms.h"

#include "openfl/_internal/renderer/gl/GlShader.h"

namespace openfl::_internal::renderer::gl {

using display::BlendMode;

namespace {

// The quad's corners come as uniforms, picked by vertex number: no vertex buffer
// is rewritten between draws (llvmpipe would wait for the draws still reading it).
const char* const kQuadVertex = R"(#version 330 core
uniform vec4 corners[4];
uniform vec2 targetSize;
out vec2 texCoord;
void main() {
  vec2 position = corners[gl_VertexID].xy;
  texCoord = corners[gl_VertexID].zw;
  // Target pixels have their origin at the top left.
  gl_Position = vec4(position.x / targetSize.x * 2.0 - 1.0, 1.0 - position.y / targetSize.y * 2.0, 0.0, 1.0);
}
)";

// With a transform, the sample is divided by alpha to straight colour, transformed, clamped and
// multiplied back by the new alpha. For edges, each axis's cover is how much of a one-pixel box
// centred on the fragment lies inside: a centre 0.3 pixels inside the left edge and far from the
// right gives near 0.8, far clamped to 1, cover 0.8 + 1 - 1 = 0.8.
const char* const kQuadFragment = R"(#version 330 core
in vec2 texCoord;
uniform sampler2D picture;
uniform vec4 multiplier;
uniform vec4 offset;
uniform bool transformed;
uniform bool edged;
// xy: the rectangle's size on texCoord's scale; zw: target pixels a unit across its
// x and y edges.
uniform vec4 edges;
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
  if (edged) {
    // The share of a pixel-wide box across each pair of edges that lies between
    // them, from the pixel centre's distances to both (in target pixels).
    vec2 p = texCoord * edges.xy;
    vec2 near = p * edges.zw + 0.5;
    vec2 far = (edges.xy - p) * edges.zw + 0.5;
    vec2 cover = clamp(min(near, 1.0) + min(far, 1.0) - 1.0, 0.0, 1.0);
    // Premultiplied: weighing all four channels fades without darkening.
    c *= cover.x * cover.y;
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

}  // namespace

// glUniform acts on the program in use, hence each glUseProgram before the sampler units are
// fixed; no program is left in use afterwards. A uniform the compiler drops gets location -1,
// which later glUniform calls ignore.
GlPrograms::GlPrograms() {
  quadProgram_ = GlShader::link(kQuadVertex, kQuadFragment, "quad");
  quadCorners_ = glGetUniformLocation(quadProgram_, "corners");
  quadTargetSize_ = glGetUniformLocation(quadProgram_, "targetSize");
  quadMultiplier_ = glGetUniformLocation(quadProgram_, "multiplier");
  quadOffset_ = glGetUniformLocation(quadProgram_, "offset");
  quadTransformed_ = glGetUniformLocation(quadProgram_, "transformed");
  quadEdged_ = glGetUniformLocation(quadProgram_, "edged");
  quadEdges_ = glGetUniformLocation(quadProgram_, "edges");
  glUseProgram(quadProgram_);
  glUniform1i(glGetUniformLocation(quadProgram_, "picture"), 0);

  compositeProgram_ = GlShader::link(kQuadVertex, kCompositeFragment, "composite");
  compositeCorners_ = glGetUniformLocation(compositeProgram_, "corners");
  compositeTargetSize_ = glGetUniformLocation(compositeProgram_, "targetSize");
  compositeMode_ = glGetUniformLocation(compositeProgram_, "mode");
  compositeMasked_ = glGetUniformLocation(compositeProgram_, "masked");
  glUseProgram(compositeProgram_);
  glUniform1i(glGetUniformLocation(compositeProgram_, "layer"), 0);
  glUniform1i(glGetUniformLocation(compositeProgram_, "backdrop"), 1);
  glUniform1i(glGetUniformLocation(compositeProgram_, "mask"), 2);
  glUseProgram(0);

  // Core profile draws need a vertex array, even one without attributes.
  glGenVertexArrays(1, &vertexArray_);
}

GlPrograms::~GlPrograms() {
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(quadProgram_);
  glDeleteProgram(compositeProgram_);
}

// corners is laid out row by row, so its 16 floats go up as four vec4s, one per vertex in strip
// order.
void GlPrograms::upload(GLint location, const Quad& quad) {
  glBindVertexArray(vertexArray_);
  glUniform4fv(location, 4, &quad.corners[0][0]);
}

void GlPrograms::drawQuad(const Quad& quad, int targetWidth, int targetHeight,
                          const geom::ColorTransform& colorTransform, const Edges* edges) {
  glUseProgram(quadProgram_);
  glUniform2f(quadTargetSize_, float(targetWidth), float(targetHeight));
  // An identity transform skips the shader's divide by alpha and its clamps, leaving the sample as
  // it is.
  const bool transformed = !colorTransform.isIdentity();
  glUniform1i(quadTransformed_, transformed ? 1 : 0);
  if (transformed) {
    glUniform4f(quadMultiplier_, float(colorTransform.redMultiplier), float(colorTransform.greenMultiplier),
                float(colorTransform.blueMultiplier), float(colorTransform.alphaMultiplier));
    glUniform4f(quadOffset_, float(colorTransform.redOffset / 255), float(colorTransform.greenOffset / 255),
                float(colorTransform.blueOffset / 255), float(colorTransform.alphaOffset / 255));
  }
  glUniform1i(quadEdged_, edges ? 1 : 0);
  if (edges) glUniform4f(quadEdges_, edges->width, edges->height, edges->pixelsX, edges->pixelsY);
  upload(quadCorners_, quad);
  // Enabled on every draw because composite turns blending off. GL_ONE with GL_ONE_MINUS_SRC_ALPHA
  // is over for premultiplied colour: a source of alpha 0.25 keeps 75% of the target under it.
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
  // The u, v are all zero because the shader reads its textures by the fragment's own pixel, so
  // each texture must line up with the target pixel for pixel.
  const float l = float(x), t = float(y), r = float(x + width), b = float(y + height);
  upload(compositeCorners_, Quad{{{l, t, 0, 0}, {r, t, 0, 0}, {l, b, 0, 0}, {r, b, 0, 0}}});
  // The shader's output replaces the target pixel; the backdrop is a copy because sampling a
  // texture attached to the framebuffer being drawn is a feedback loop in GL.
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The numbers match the composite shader's if-chain; any mode not listed maps to 0, which the
// shader draws as plain premultiplied over. Separable modes go through mixed(): an opaque red
// layer multiplied onto opaque mid-grey leaves only s.a*d.a*(cs*cd) = (0.5, 0, 0), with alpha 1.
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
