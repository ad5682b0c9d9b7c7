#pragma once
// Pictures turned into Cairo surfaces, kept while their pictures live and stand
// unchanged, so a bitmap fill redrawn every frame is converted once. A picture's
// stored pixels are already Cairo's premultiplied ARGB32 words, so converting is one
// copy. Belongs to one renderer on one thread.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace openfl::display {
class BitmapData;
}

namespace openfl::_internal::renderer::cairo {

class CairoBitmapCache {
 public:
  CairoBitmapCache() = default;
  ~CairoBitmapCache();
  CairoBitmapCache(const CairoBitmapCache&) = delete;
  CairoBitmapCache& operator=(const CairoBitmapCache&) = delete;

  // The picture as a premultiplied ARGB32 surface, owned by the cache (take a
  // reference to keep it past the next call); null for a null picture. Entries of
  // pictures that are gone are dropped first; a changed picture's is made again.
  cairo_surface_t* surfaceFor(const std::shared_ptr<display::BitmapData>& bitmap);

  std::size_t size() const { return entries_.size(); }

  // A new surface (the caller's reference) holding the picture's pixels; null when
  // Cairo cannot make one.
  static cairo_surface_t* convert(const display::BitmapData& bitmap);

 private:
  struct Entry {
    std::weak_ptr<display::BitmapData> bitmap;
    const display::BitmapData* key;
    std::uint64_t version;
    cairo_surface_t* surface;
  };
  std::vector<Entry> entries_;
};

}  // namespace openfl::_internal::renderer::cairo
