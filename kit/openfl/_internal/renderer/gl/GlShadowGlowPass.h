#pragma once
// The shadow of FilterPlan (drop shadow and glow): the object's picture and its
// blurred copy in, the object with its shadow (or the shadow alone) out.

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/_internal/renderer/gl/GlFilterProgram.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlShadowGlowPass {
 public:
  GlShadowGlowPass();
  ~GlShadowGlowPass();

  GlShadowGlowPass(const GlShadowGlowPass&) = delete;
  GlShadowGlowPass& operator=(const GlShadowGlowPass&) = delete;

  // `blurred` holds `object` blurred by the step's box (only its alpha is read); all
  // three have one size. The step's offset is in texels along the textures' axes: a
  // picture stored bottom-up needs its offsetY negated.
  void apply(const GlFilterSurface& object, const GlFilterSurface& blurred, GlFilterSurface& target,
             const FilterStep& step);

 private:
  GlFilterProgram program_;
  // Bilinear, clear outside: the shadow is read between texels.
  GLuint sampler_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
