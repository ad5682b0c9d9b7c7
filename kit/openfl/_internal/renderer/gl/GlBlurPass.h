#pragma once
// The box blur of FilterPlan along one axis, one pass: texture in, texture out. The
// taps grow with the square root of the box: a box of w texels is the sum of about
// sqrt(w) partial sums of sqrt(w) texels each (a first pass makes them), plus the few
// texels left over and the box's fractional edges.

#include <memory>

#include "openfl/_internal/renderer/gl/GlFilterProgram.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlBlurPass {
 public:
  GlBlurPass();

  // Writes `source` blurred by a box of `box` texels along x (or y) into `target`,
  // which has the source's size; texels outside the source are clear. A box of 1 or
  // less copies.
  void apply(const GlFilterSurface& source, GlFilterSurface& target, double box, bool horizontal);
  // `passes` passes along each axis; the result ends in `picture`, `scratch` (same
  // size) is overwritten.
  void blur(GlFilterSurface& picture, GlFilterSurface& scratch, double boxX, double boxY, int passes);

 private:
  GlFilterProgram partialSums_;
  GlFilterProgram box_;
};

}  // namespace openfl::_internal::renderer::gl
