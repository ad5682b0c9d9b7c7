#include "openfl/_internal/renderer/gl/GlFilterChain.h"

#include <optional>

namespace openfl::_internal::renderer::gl {

void GlFilterChain::makePasses() {
  if (!blur_) blur_ = std::make_unique<GlBlurPass>(surfaces_);
  if (!shadow_) shadow_ = std::make_unique<GlShadowGlowPass>();
}

void GlFilterChain::takeShrunk(GLuint texture, int x, int y, int factor, GlFilterSurface& picture) {
  makePasses();
  blur_->shrink(texture, x, y, factor, factor, picture);
}

void GlFilterChain::apply(const FilterPlan& plan, GlFilterSurface& picture, bool flipY) {
  if (plan.empty()) return;
  makePasses();
  auto scratch = surfaces_.acquire(picture.width(), picture.height(), picture.format());
  // A shadow needs only its object's alpha blurred.
  std::optional<GlFilterSurfacePool::Lease> blurred, blurredScratch;
  // Each pass draws into scratch, which then trades places with the picture.
  for (FilterStep step : plan.steps()) {
    if (step.kind == FilterStep::Kind::BLUR) {
      blur_->blur(picture, picture, *scratch, step.blurX, step.blurY, step.passes);
      continue;
    }
    if (step.kind == FilterStep::Kind::COLOR_MATRIX) {
      if (!colorMatrix_) colorMatrix_ = std::make_unique<GlColorMatrixPass>();
      colorMatrix_->apply(picture, *scratch, step);
      picture.swap(*scratch);
      continue;
    }
    if (!blurred) {
      blurred.emplace(surfaces_.acquire(picture.width(), picture.height(), GlFilterSurface::Format::ALPHA_FLOAT));
      blurredScratch.emplace(
          surfaces_.acquire(picture.width(), picture.height(), GlFilterSurface::Format::ALPHA_FLOAT));
    }
    // The shadow reads the blurred copy; the picture itself stays for the composite.
    blur_->blur(picture, **blurred, **blurredScratch, step.blurX, step.blurY, step.passes);
    if (flipY) step.offsetY = -step.offsetY;
    shadow_->apply(picture, **blurred, *scratch, step);
    picture.swap(*scratch);
  }
}

}  // namespace openfl::_internal::renderer::gl
