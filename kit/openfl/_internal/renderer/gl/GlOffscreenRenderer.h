#pragma once
// The GL renderer without a window: an OpenGL 3.3 core context of its own on EGL
// (Mesa's surfaceless platform first, so it runs without any display server),
// drawing into a framebuffer in memory that is read back at the end of each frame.
// For tools and tests. Each frame makes its context current on the calling thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/_internal/renderer/gl/GlRenderer.h"

namespace openfl::_internal::renderer::gl {

class GlOffscreenRenderer final : public Renderer {
 public:
  // Raises with the reason when no EGL display or GL 3.3 core context can be had.
  GlOffscreenRenderer();
  ~GlOffscreenRenderer() override;
  GlOffscreenRenderer(const GlOffscreenRenderer&) = delete;
  GlOffscreenRenderer& operator=(const GlOffscreenRenderer&) = delete;

  // Raises for a size the context cannot draw (beyond its largest framebuffer).
  void beginFrame(int width, int height, std::uint32_t background) override;
  void drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) override;
  // Finishes the frame and reads its picture back.
  void endFrame() override;
  bool wantsAnotherFrame() const override { return renderer_ && renderer_->wantsAnotherFrame(); }

  int width() const { return width_; }
  int height() const { return height_; }
  // A pixel of the last frame's picture as a premultiplied 0xAARRGGBB word (the
  // software renderer's form); 0 outside it.
  std::uint32_t pixel(int x, int y) const;
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  GlRenderer& renderer() { return *renderer_; }
  // The GL implementation drawing, as GL names it.
  std::string glRendererName();

 private:
  void makeCurrent();
  void releaseFramebuffer();

  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0;
  unsigned colorBuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace openfl::_internal::renderer::gl
