#pragma once
// Pictures turned into Cairo surfaces, kept while their pictures live, so a bitmap
// fill redrawn every frame is converted once. Pictures are never changed in place
// (a changed BitmapData makes a new one), so a live picture's surface stays valid.
// Belongs to one renderer on one thread.

#include <cairo.h>

#include <memory>
#include <vector>

#include "lime/graphics/Image.h"

namespace openfl::_internal::renderer::cairo {

class CairoBitmapCache {
 public:
  CairoBitmapCache() = default;
  ~CairoBitmapCache();
  CairoBitmapCache(const CairoBitmapCache&) = delete;
  CairoBitmapCache& operator=(const CairoBitmapCache&) = delete;

  // The picture as a premultiplied ARGB32 surface, owned by the cache (take a
  // reference to keep it past the next call); null for an empty picture. Entries of
  // pictures that are gone are dropped first.
  cairo_surface_t* surfaceFor(const std::shared_ptr<lime::graphics::Image>& image);

  std::size_t size() const { return entries_.size(); }

  // A new surface (the caller's reference) for the picture; null for an empty one.
  static cairo_surface_t* convert(const lime::graphics::Image& image);

 private:
  struct Entry {
    std::weak_ptr<lime::graphics::Image> image;
    const lime::graphics::Image* key;
    cairo_surface_t* surface;
  };
  std::vector<Entry> entries_;
};

}  // namespace openfl::_internal::renderer::cairo
