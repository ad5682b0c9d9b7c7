/*
 * Makes a drop shadow or glow in one full-surface draw. Each fragment fetches the object's texel
 * at its own pixel, and the blurred alpha at that pixel less the step's offset. That alpha is
 * scaled by strength and capped at 1, or taken as its inverse and limited to the object for inner
 * shadows. The result is tinted with the step's colour and alpha, then combined with the object
 * according to the inner, knockout and hideObject flags.
 */
#include "openfl/_internal/renderer/gl/GlShadowGlowPass.h"

namespace openfl::_internal::renderer::gl {

namespace {

// Example: spread 0.3 with strength 2 gives cover 0.6; with shadeAlpha 0.5, s is 0.3, and the
// premultiplied shadow is shade * 0.3 with alpha 0.3. An outer shadow is laid under the object as
// o + shadow * (1 - o.a).
const char* const kShadow = R"(#version 330 core
uniform sampler2D object;
uniform sampler2D blurred;
uniform vec2 offset;
uniform vec3 shade;
uniform float shadeAlpha;
uniform float strength;
uniform bool inner;
uniform bool knockout;
uniform bool hideObject;
out vec4 colour;
void main() {
  vec4 o = texelFetch(object, ivec2(gl_FragCoord.xy), 0);
  float spread = texture(blurred, (gl_FragCoord.xy - offset) / vec2(textureSize(blurred, 0))).a;
  float cover = min(1.0, (inner ? 1.0 - spread : spread) * strength);
  if (inner) cover *= o.a;
  float s = cover * shadeAlpha;
  vec4 shadow = vec4(shade * s, s);
  if (inner) {
    colour = knockout || hideObject ? shadow : shadow + o * (1.0 - s);
  } else if (knockout) {
    colour = shadow * (1.0 - o.a);
  } else if (hideObject) {
    colour = shadow;
  } else {
    colour = o + shadow * (1.0 - o.a);
  }
}
)";

}  // namespace

GlShadowGlowPass::GlShadowGlowPass() : program_(kShadow), sampler_(GlFilterSurface::makeBetweenTexelsSampler()) {}

GlShadowGlowPass::~GlShadowGlowPass() { glDeleteSamplers(1, &sampler_); }

void GlShadowGlowPass::apply(const GlFilterSurface& object, const GlFilterSurface& blurred, GlFilterSurface& target,
                             const FilterStep& step) {
  // With blending off, the shader's result replaces the target's pixels. With the scissor test
  // off, the whole surface is drawn.
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  target.bindAsTarget();
  program_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, object.texture());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, blurred.texture());
  // The sampler goes only on unit 1. The object is read with texelFetch, which ignores filtering,
  // while the blurred alpha is sampled between texels.
  glBindSampler(1, sampler_);
  // Unit 0 is left active for the code that runs after this pass.
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(program_.uniform("object"), 0);
  glUniform1i(program_.uniform("blurred"), 1);
  glUniform2f(program_.uniform("offset"), float(step.offsetX), float(step.offsetY));
  glUniform3f(program_.uniform("shade"), float((step.color >> 16) & 0xFF) / 255.0f,
              float((step.color >> 8) & 0xFF) / 255.0f, float(step.color & 0xFF) / 255.0f);
  glUniform1f(program_.uniform("shadeAlpha"), float(step.alpha));
  glUniform1f(program_.uniform("strength"), float(step.strength));
  glUniform1i(program_.uniform("inner"), step.inner);
  glUniform1i(program_.uniform("knockout"), step.knockout);
  glUniform1i(program_.uniform("hideObject"), step.hideObject);
  program_.draw();
  // Unbinding the sampler lets later users of unit 1 get the texture's own parameters again.
  glBindSampler(1, 0);
}

}  // namespace openfl::_internal::renderer::gl
