/*
 * Registers the GL backend and runs its frames. beginFrame builds the shared GL objects on its
 * first call, while the context is current, then binds and clears the framebuffer. drawDisplayList
 * builds a drawer over those objects and walks the display list with it; it returns early until
 * beginFrame has run once. endFrame lets the bitmap, group and raster-policy state age by a frame,
 * then drains the GL error flags.
 */
#include "openfl/_internal/renderer/gl/GlRenderer.h"

#include <algorithm>
#include <iostream>

#include "lime/ui/Window.h"
#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/gl/GlDisplayListDrawer.h"

namespace openfl::_internal::renderer::gl {
namespace {
[[maybe_unused]] const bool registered =
    Renderer::backends().add({"gl", 0, false, [](lime::ui::Window& window) -> std::unique_ptr<Renderer> {
                                // A window without a GL context gets null from this factory
                                // instead of a renderer.
                                if (!window.hasGlContext()) return nullptr;
                                return std::make_unique<GlRenderer>();
                              }});
}  // namespace

GlRenderer::GlRenderer(GLuint framebuffer) : framebuffer_(framebuffer) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::beginFrame(int width, int height, std::uint32_t background) {
  width_ = width;
  height_ = height;
  // All the shared objects are made together, so checking programs_ alone covers the rest.
  if (!programs_) {
    programs_ = std::make_unique<GlPrograms>();
    rasters_ = std::make_unique<GlRasterCache>();
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    bitmaps_ = std::make_unique<GlBitmapTextures>(maxTextureSize);
    policy_ = std::make_unique<GlRasterPolicy>(maxTextureSize);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A blur's partial sums stand on a surface up to 48 texels longer than its picture.
    pictureLimit_ = std::min({maxTextureSize, viewport[0], viewport[1]}) - 64;
    targets_ = std::make_unique<GlRenderTargets>();
    filters_ = std::make_unique<GlFilterChain>();
    // A picture the group cache drops goes back to the filter chain's surface pool. groups_ is
    // declared after filters_, so it is destroyed first and the captured pool pointer stays valid
    // for its whole life.
    groups_ = std::make_unique<GlGroupCache>(GlGroupCache::kDefaultCap,
                                             [pool = &filters_->surfaces()](std::unique_ptr<GlFilterSurface> picture) {
                                               pool->recycle(std::move(picture));
                                             });
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width, height);
  // Whatever the last frame left switched on must not mask the clear.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // background is read as 0xRRGGBB, and its top byte is ignored. Example: 0x336699 clears to 0.2,
  // 0.4, 0.6, with alpha 1.
  glClearColor(float((background >> 16) & 0xFF) / 255.0f, float((background >> 8) & 0xFF) / 255.0f,
               float(background & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlRenderer::drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) {
  if (!programs_ || width_ <= 0 || height_ <= 0) return;
  // The picture limit is the smaller of the driver's limit and the asked one, and at least 1. With
  // the default asked value of 1 << 30, the driver's limit applies.
  GlDisplayListDrawer drawer({*programs_, *rasters_, *policy_, *bitmaps_, *targets_, fillBitmaps_, *filters_, *groups_,
                              std::max(1, std::min(pictureLimit_, pictureLimitAsked_))},
                             framebuffer_, width_, height_);
  DisplayListWalk::walk(root, device, drawer);
}

void GlRenderer::endFrame() {
  if (bitmaps_) bitmaps_->dropGone();
  if (groups_) groups_->endFrame();
  if (policy_) policy_->endFrame();
  // glGetError returns one flag per call, so the loop runs until GL_NO_ERROR to drain them all.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    ++glErrors_;
    lastGlError_ = error;
#ifndef NDEBUG
    std::cerr << "GL error 0x" << std::hex << error << std::dec << " in a frame\n";
#endif
  }
}

}  // namespace openfl::_internal::renderer::gl
