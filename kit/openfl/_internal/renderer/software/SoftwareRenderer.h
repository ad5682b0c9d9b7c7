#pragma once
// Draws with Cairo into an image in memory, for windows without a GL context
// (the headless platform): tests and tools read the picture back.

#include <cairo.h>

#include <cstdint>

#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"

namespace openfl::_internal::renderer::software {

class SoftwareRenderer final : public Renderer {
 public:
  SoftwareRenderer() = default;
  ~SoftwareRenderer() override;

  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  void beginFrame(int width, int height, std::uint32_t background) override;
  void drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) override;
  void endFrame() override;

  // The last frame's picture; null before the first frame or for an empty one.
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel at (x, y) of the last frame as 0xAARRGGBB; 0 outside the picture.
  std::uint32_t pixel(int x, int y) const;

 private:
  cairo::CairoBitmapCache bitmaps_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cairo_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace openfl::_internal::renderer::software
