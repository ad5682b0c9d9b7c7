#pragma once
// Textures of rasterised vectors and text, kept between frames so a drawing that
// moves, turns or zooms a little is not rasterised again. A picture is named by what
// it shows: the drawing's version, the raster matrix's linear part and device scale
// and its subpixel offset (as GlRasterPolicy chooses them), and the raster pixels it
// covers. Textures past the byte cap go, least recently used first.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace openfl::_internal::renderer::gl {

class GlRasterCache {
 public:
  struct Key {
    std::uint64_t version = 0;
    // Versions of what the drawing shows besides itself (its bitmap fills' pictures).
    std::uint64_t extra = 0;
    double a = 1, b = 0, c = 0, d = 1;
    double deviceScale = 1;
    // In 1/GlRasterPolicy::kRestSteps pixels.
    int subpixelX = 0, subpixelY = 0;
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const Key&) const = default;
  };

  struct Entry {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
  };

  static constexpr std::size_t kDefaultCapBytes = 64u * 1024 * 1024;

  explicit GlRasterCache(std::size_t capBytes = kDefaultCapBytes) : capBytes_(capBytes) {}
  ~GlRasterCache();
  GlRasterCache(const GlRasterCache&) = delete;
  GlRasterCache& operator=(const GlRasterCache&) = delete;

  // The texture for the key, marked as just used; null when there is none.
  const Entry* find(const Key& key);
  // Takes `texture` (width x height RGBA8) for the key and drops the least recently
  // used others until the cache fits its cap again; the new one always stays.
  const Entry& insert(const Key& key, GLuint texture, int width, int height);

  void setCapBytes(std::size_t capBytes);
  std::size_t capBytes() const { return capBytes_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }
  // Lookups that found their picture and that did not, since the cache was made.
  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }

 private:
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Slot {
    Entry entry;
    std::list<Key>::iterator use;
  };

  void trim(const Key* keep);

  std::size_t capBytes_;
  std::size_t bytes_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  std::unordered_map<Key, Slot, KeyHash> entries_;
  // Most recently used at the front.
  std::list<Key> uses_;
};

}  // namespace openfl::_internal::renderer::gl
