#pragma once
// The box blur of FilterPlan: texture in, texture out. Along one axis the taps grow
// with the square root of the box: a box of w texels is the sum of about sqrt(w)
// partial sums of sqrt(w) texels each (a first pass makes them), plus the few texels
// left over and the box's fractional edges. Wide boxes run on the picture shrunk by
// a power of two (see blur). A target that holds alpha alone (a shadow's) gets the
// source's alpha blurred, at a quarter of the work.

#include <memory>
#include <vector>

#include "openfl/_internal/renderer/gl/GlFilterProgram.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"
#include "openfl/_internal/renderer/gl/GlFilterSurfacePool.h"

namespace openfl::_internal::renderer::gl {

class GlBlurPass {
 public:
  // Scratch surfaces come from `surfaces`, which outlives the pass.
  explicit GlBlurPass(GlFilterSurfacePool& surfaces);
  ~GlBlurPass();

  GlBlurPass(const GlBlurPass&) = delete;
  GlBlurPass& operator=(const GlBlurPass&) = delete;

  // Writes `source` blurred by a box of `box` texels along x (or y) into `target`,
  // which has the source's size; texels outside the source are clear. A box of 1 or
  // less copies. An alpha-only target takes the source's alpha.
  void apply(const GlFilterSurface& source, GlFilterSurface& target, double box, bool horizontal);
  // `source` blurred by `passes` passes along each axis into `target` (which may be
  // the source); all three have one size, `scratch` has the target's format, is
  // overwritten and `target` may trade its texture with it. A box wide enough runs on the picture shrunk so that it
  // still spans a dozen texels or more (four dozen for a single pass), its size
  // trimmed so the spread matches, and is read back bilinearly: a smooth blur differs
  // from the full-size one by well under a step of 255.
  void blur(const GlFilterSurface& source, GlFilterSurface& target, GlFilterSurface& scratch, double boxX, double boxY,
            int passes);
  // Fills `target` with the means of blocks of factorX x factorY texels of
  // `texture`, laid from texel (offsetX, offsetY) on; texels off the texture are clear.
  void shrink(GLuint texture, int offsetX, int offsetY, int factorX, int factorY, GlFilterSurface& target);

 private:
  // `source` convolved along x (or y) with `weights` (an odd count, centred).
  void applyKernel(const GlFilterSurface& source, GlFilterSurface& target, const std::vector<float>& weights,
                   bool horizontal);
  void blurAtFullSize(const GlFilterSurface& source, GlFilterSurface& target, GlFilterSurface& scratch, double boxX,
                      double boxY, int passes);

  // The programs for colour targets or for alpha-only ones, made on first use.
  struct Programs {
    explicit Programs(bool alphaOnly);
    GlFilterProgram partialSums;
    GlFilterProgram box;
    GlFilterProgram shrink;
    GlFilterProgram grow;
    GlFilterProgram kernel;
  };
  Programs& programsFor(const GlFilterSurface& target);

  GlFilterSurfacePool& surfaces_;
  std::unique_ptr<Programs> programs_[2];
  // Bilinear: the first holds the edge outside, the second is clear outside.
  GLuint growSampler_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
