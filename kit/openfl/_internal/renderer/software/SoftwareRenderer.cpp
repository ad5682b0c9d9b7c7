/*
 * Renders display lists into an ARGB32 Cairo image surface in memory. The surface is kept while
 * the frame size stays the same. beginFrame makes or reuses the surface and fills it with the
 * opaque background. drawDisplayList walks the tree through a drawer made for each call, which
 * shares the bitmap cache kept across frames. endFrame flushes the surface so that pixel() reads
 * what Cairo wrote.
 */
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"

#include "lime/ui/Window.h"
#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/software/CairoDisplayListDrawer.h"
#include "runtime/Error.h"

namespace openfl::_internal::renderer::software {
namespace {
// A GL window would never show this picture, so only windows without GL are served.
[[maybe_unused]] const bool registered =
    Renderer::backends().add({"software", 10, false, [](lime::ui::Window& window) -> std::unique_ptr<Renderer> {
                                // Returning null declines this window and leaves it to another
                                // backend.
                                if (window.hasGlContext()) return nullptr;
                                return std::make_unique<SoftwareRenderer>();
                              }});
}  // namespace

SoftwareRenderer::~SoftwareRenderer() {
  if (cairo_) cairo_destroy(cairo_);
  if (surface_) cairo_surface_destroy(surface_);
}

void SoftwareRenderer::beginFrame(int width, int height, std::uint32_t background) {
  // The surface is made again when the size changes or when there is none, which covers the first
  // frame and any earlier empty or failed one.
  if (width != width_ || height != height_ || !surface_) {
    if (cairo_) cairo_destroy(cairo_);
    if (surface_) cairo_surface_destroy(surface_);
    cairo_ = nullptr;
    surface_ = nullptr;
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    // A zero-sized frame leaves no surface, so the drawing calls that follow do nothing.
    if (width_ == 0 || height_ == 0) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    // Cairo reports failure through the status of the surface it returns rather than through a
    // null pointer.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      std::string reason = cairo_status_to_string(cairo_surface_status(surface_));
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      // The size is reset so width() and height() agree with there being no picture.
      width_ = height_ = 0;
      throw runtime::Error("Could not make a " + std::to_string(width) + "x" + std::to_string(height) +
                           " picture: " + reason);
    }
    cairo_ = cairo_create(surface_);
  }
  if (!cairo_) return;
  // SOURCE overwrites every pixel, alpha included. The background's top byte is ignored, so the
  // frame always starts opaque. Drawing then goes back to OVER.
  cairo_set_operator(cairo_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cairo_, double((background >> 16) & 0xFF) / 255.0, double((background >> 8) & 0xFF) / 255.0,
                       double(background & 0xFF) / 255.0);
  cairo_paint(cairo_);
  cairo_set_operator(cairo_, CAIRO_OPERATOR_OVER);
}

void SoftwareRenderer::drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) {
  if (!cairo_) return;
  CairoDisplayListDrawer drawer(cairo_, bitmaps_);
  DisplayListWalk::walk(root, device, drawer);
}

void SoftwareRenderer::endFrame() {
  // Flushing makes Cairo's pending writes visible to direct reads of the surface data.
  if (surface_) cairo_surface_flush(surface_);
}

std::uint32_t SoftwareRenderer::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // ARGB32 is stored as native-endian 32-bit words.
  return *reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4);
}

}  // namespace openfl::_internal::renderer::software
