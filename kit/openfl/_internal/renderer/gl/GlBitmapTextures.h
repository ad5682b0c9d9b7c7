#pragma once
// Pictures as GL textures, uploaded straight from their premultiplied pixels and
// kept while the picture lives unchanged. A picture larger than the GL texture limit
// is shrunk (box filter) by the smallest whole factor that fits, so it still draws.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace openfl::display {
class BitmapData;
}

namespace openfl::_internal::renderer::gl {

class GlBitmapTextures {
 public:
  explicit GlBitmapTextures(int maxTextureSize);
  ~GlBitmapTextures();
  GlBitmapTextures(const GlBitmapTextures&) = delete;
  GlBitmapTextures& operator=(const GlBitmapTextures&) = delete;

  // Binds the picture's texture to the active unit with the filter for `smooth`
  // (bilinear, with mipmaps made on first use; or nearest); false when nothing can
  // be drawn.
  bool bind(const std::shared_ptr<display::BitmapData>& bitmap, bool smooth);

  // Drops the textures of pictures that are gone.
  void dropGone();

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

  // Uploads `pixels` (premultiplied 0xAARRGGBB words, `stride` words a row) into
  // the bound texture.
  static void upload(const std::uint32_t* pixels, int width, int height, int stride);

 private:
  struct Entry {
    std::weak_ptr<display::BitmapData> bitmap;
    std::uint64_t version = 0;
    GLuint texture = 0;
    std::size_t bytes = 0;
    bool mipmapped = false;
  };

  void fill(Entry& entry, const display::BitmapData& bitmap);

  int maxTextureSize_;
  std::size_t bytes_ = 0;
  std::unordered_map<const display::BitmapData*, Entry> entries_;
};

}  // namespace openfl::_internal::renderer::gl
