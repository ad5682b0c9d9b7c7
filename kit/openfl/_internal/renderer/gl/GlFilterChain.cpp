#include "openfl/_internal/renderer/gl/GlFilterChain.h"

namespace openfl::_internal::renderer::gl {

void GlFilterChain::apply(const FilterPlan& plan, GlFilterSurface& picture, bool flipY) {
  if (plan.empty()) return;
  if (!blur_) blur_ = std::make_unique<GlBlurPass>();
  if (!shadow_) shadow_ = std::make_unique<GlShadowGlowPass>();
  GlFilterSurface scratch(picture.width(), picture.height());
  std::unique_ptr<GlFilterSurface> blurred;
  for (FilterStep step : plan.steps()) {
    if (step.kind == FilterStep::Kind::BLUR) {
      blur_->blur(picture, scratch, step.blurX, step.blurY, step.passes);
      continue;
    }
    if (step.kind == FilterStep::Kind::COLOR_MATRIX) {
      if (!colorMatrix_) colorMatrix_ = std::make_unique<GlColorMatrixPass>();
      colorMatrix_->apply(picture, scratch, step);
      blur_->apply(scratch, picture, 1, true);
      continue;
    }
    if (!blurred) blurred = std::make_unique<GlFilterSurface>(picture.width(), picture.height());
    // The shadow reads the blurred copy; the picture itself stays for the composite.
    blur_->apply(picture, *blurred, 1, true);
    blur_->blur(*blurred, scratch, step.blurX, step.blurY, step.passes);
    if (flipY) step.offsetY = -step.offsetY;
    shadow_->apply(picture, *blurred, scratch, step);
    blur_->apply(scratch, picture, 1, true);
  }
}

}  // namespace openfl::_internal::renderer::gl
