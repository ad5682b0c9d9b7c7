#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"

#include <algorithm>
#include <cstdint>

namespace openfl::_internal::renderer::cairo {

CairoBitmapCache::~CairoBitmapCache() {
  for (Entry& entry : entries_) cairo_surface_destroy(entry.surface);
}

cairo_surface_t* CairoBitmapCache::surfaceFor(const std::shared_ptr<lime::graphics::Image>& image) {
  std::erase_if(entries_, [](Entry& entry) {
    if (!entry.image.expired()) return false;
    cairo_surface_destroy(entry.surface);
    return true;
  });
  if (!image) return nullptr;
  for (const Entry& entry : entries_) {
    if (entry.key == image.get()) return entry.surface;
  }
  cairo_surface_t* surface = convert(*image);
  if (surface) entries_.push_back({image, image.get(), surface});
  return surface;
}

cairo_surface_t* CairoBitmapCache::convert(const lime::graphics::Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      const std::uint32_t a = image.transparent ? p[3] : 255;
      auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace openfl::_internal::renderer::cairo
