#pragma once
// The colour matrix of FilterPlan: texture in, texture out.

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/_internal/renderer/gl/GlFilterProgram.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlColorMatrixPass {
 public:
  GlColorMatrixPass();

  // `target` has the source's size.
  void apply(const GlFilterSurface& source, GlFilterSurface& target, const FilterStep& step);

 private:
  GlFilterProgram program_;
};

}  // namespace openfl::_internal::renderer::gl
