#pragma once
// Runs a filter plan over a picture with the GL passes, ping-ponging between the
// picture and scratch surfaces of its size, kept for the next picture; a shadow's
// blur runs on alpha-only surfaces. Made once per context; the shaders are compiled
// on first use.

#include <memory>

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/_internal/renderer/gl/GlBlurPass.h"
#include "openfl/_internal/renderer/gl/GlColorMatrixPass.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"
#include "openfl/_internal/renderer/gl/GlFilterSurfacePool.h"
#include "openfl/_internal/renderer/gl/GlShadowGlowPass.h"

namespace openfl::_internal::renderer::gl {

class GlFilterChain {
 public:
  // Filters `picture` in place. `flipY`: the picture is stored bottom-up, so shadow
  // offsets downwards go towards lower rows.
  void apply(const FilterPlan& plan, GlFilterSurface& picture, bool flipY = false);
  // Fills `picture` with `texture` shrunk `factor` times along each axis, from texel
  // (x, y) on (see GlBlurPass::shrink).
  void takeShrunk(GLuint texture, int x, int y, int factor, GlFilterSurface& picture);
  // Where its scratch surfaces come from: pictures may be taken from it too.
  GlFilterSurfacePool& surfaces() { return surfaces_; }

 private:
  void makePasses();

  // Declared first: the passes hand their surfaces back to it.
  GlFilterSurfacePool surfaces_;
  std::unique_ptr<GlBlurPass> blur_;
  std::unique_ptr<GlShadowGlowPass> shadow_;
  std::unique_ptr<GlColorMatrixPass> colorMatrix_;
};

}  // namespace openfl::_internal::renderer::gl
