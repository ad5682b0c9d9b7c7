/*
 * Converts bitmaps to Cairo image surfaces once and keeps one per bitmap. surfaceFor first drops
 * entries whose bitmap is gone. It then finds the entry by address and converts the bitmap again
 * when its version has moved. convert copies the pixel rows straight into the surface.
 */
#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"

#include <algorithm>
#include <cstring>

#include "openfl/display/BitmapData.h"

namespace openfl::_internal::renderer::cairo {

CairoBitmapCache::~CairoBitmapCache() {
  for (Entry& entry : entries_) cairo_surface_destroy(entry.surface);
}

cairo_surface_t* CairoBitmapCache::surfaceFor(const std::shared_ptr<display::BitmapData>& bitmap) {
  // Purging first means every remaining key is a live bitmap, so matching by address below cannot
  // meet a reused address.
  std::erase_if(entries_, [](Entry& entry) {
    if (!entry.bitmap.expired()) return false;
    cairo_surface_destroy(entry.surface);
    return true;
  });
  if (!bitmap) return nullptr;
  for (Entry& entry : entries_) {
    if (entry.key != bitmap.get()) continue;
    if (entry.version == bitmap->version()) return entry.surface;
    cairo_surface_t* surface = convert(*bitmap);
    // On failure the old surface and version are kept, and null is returned.
    if (!surface) return nullptr;
    cairo_surface_destroy(entry.surface);
    entry.surface = surface;
    entry.version = bitmap->version();
    return surface;
  }
  cairo_surface_t* surface = convert(*bitmap);
  if (surface) entries_.push_back({bitmap, bitmap.get(), bitmap->version(), surface});
  return surface;
}

cairo_surface_t* CairoBitmapCache::convert(const display::BitmapData& bitmap) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo asks for a flush before its data is written directly and a mark_dirty after.
  cairo_surface_flush(surface);
  unsigned char* base = cairo_image_surface_get_data(surface);
  // The stride can exceed width times 4, so rows are copied one at a time.
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint32_t* pixels = bitmap.premultipliedPixels().data();
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width()) * 4;
  for (int y = 0; y < bitmap.height(); ++y) {
    std::memcpy(base + static_cast<std::ptrdiff_t>(y) * stride, pixels + static_cast<std::size_t>(y) * bitmap.width(),
                rowBytes);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace openfl::_internal::renderer::cairo
