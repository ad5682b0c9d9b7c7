/*
 * Keeps one GL texture per live picture, keyed by the picture's address and checked through a weak
 * pointer and the picture's version. `bind` makes or refills the texture through `fill`, which
 * uploads the premultiplied pixels, box-shrunk by a whole factor when a side passes the limit.
 * `bind` then sets the filters, making mipmaps only on a smooth draw. `bytes_` sums each texture's
 * estimated size, with mipmaps counting a third more. `dropGone` frees the textures of pictures
 * that have expired.
 */
#include "openfl/_internal/renderer/gl/GlBitmapTextures.h"

#include <algorithm>
#include <vector>

#include "openfl/display/BitmapData.h"

namespace openfl::_internal::renderer::gl {

// Kept at 1 or more so the factor in fill never divides by zero.
GlBitmapTextures::GlBitmapTextures(int maxTextureSize) : maxTextureSize_(std::max(1, maxTextureSize)) {}

GlBitmapTextures::~GlBitmapTextures() {
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture);
}

void GlBitmapTextures::upload(const std::uint32_t* pixels, int width, int height, int stride) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Row length is counted in pixels, not bytes; it is reset afterwards so that later uploads read
  // rows packed tight.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
  // Words 0xAARRGGBB: BGRA read as reversed 8-bit fields, whatever the byte order.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlBitmapTextures::fill(Entry& entry, const display::BitmapData& bitmap) {
  glBindTexture(GL_TEXTURE_2D, entry.texture);
  const int width = bitmap.width(), height = bitmap.height();
  // The ceiling of each side over the limit, the larger wins: a limit of 4096 and 10000 x 3000
  // give max(3, 1) = 3, so 3333 x 1000 texels are shown.
  const int factor =
      std::max((width + maxTextureSize_ - 1) / maxTextureSize_, (height + maxTextureSize_ - 1) / maxTextureSize_);
  const std::vector<std::uint32_t>& pixels = bitmap.premultipliedPixels();
  int shownWidth = width, shownHeight = height;
  if (factor <= 1) {
    upload(pixels.data(), width, height, width);
  } else {
    // Averages of premultiplied pixels keep edges free of dark fringes.
    shownWidth = std::max(1, width / factor);
    shownHeight = std::max(1, height / factor);
    std::vector<std::uint32_t> shrunk(std::size_t(shownWidth) * std::size_t(shownHeight));
    for (int y = 0; y < shownHeight; ++y) {
      for (int x = 0; x < shownWidth; ++x) {
        std::uint64_t sum[4] = {};
        std::uint64_t count = 0;
        // Blocks at the right and bottom edges are clipped to the picture, and count holds only
        // the pixels actually read, so partial blocks average what exists.
        for (int sy = y * factor; sy < std::min(height, (y + 1) * factor); ++sy) {
          for (int sx = x * factor; sx < std::min(width, (x + 1) * factor); ++sx) {
            const std::uint32_t p = pixels[std::size_t(sy) * std::size_t(width) + std::size_t(sx)];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            ++count;
          }
        }
        std::uint32_t out = 0;
        // Adding half the count before dividing rounds each channel's mean to the nearest value
        // instead of down.
        for (int c = 0; c < 4; ++c) out |= std::uint32_t((sum[c] + count / 2) / count) << (8 * c);
        shrunk[std::size_t(y) * std::size_t(shownWidth) + std::size_t(x)] = out;
      }
    }
    upload(shrunk.data(), shownWidth, shownHeight, shownWidth);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The old size, including its mipmap third, is taken off before the new size is added; a fresh
  // entry has 0 bytes, so nothing is taken off.
  bytes_ -= entry.bytes + (entry.mipmapped ? entry.bytes / 3 : 0);
  entry.bytes = std::size_t(shownWidth) * std::size_t(shownHeight) * 4;
  bytes_ += entry.bytes;
  entry.version = bitmap.version();
  // A new level 0 leaves the old mipmaps stale, so the next smooth bind makes them again.
  entry.mipmapped = false;
}

bool GlBitmapTextures::bind(const std::shared_ptr<display::BitmapData>& bitmap, bool smooth) {
  if (!bitmap) return false;
  // A new address gets a default entry whose texture is 0.
  auto [at, added] = entries_.try_emplace(bitmap.get());
  Entry& entry = at->second;
  // The same address may hold a new picture after the old one went.
  if (added || entry.bitmap.owner_before(bitmap) || bitmap.owner_before(entry.bitmap)) {
    // An entry reused for a new picture at the same address keeps its texture name.
    if (!entry.texture) glGenTextures(1, &entry.texture);
    entry.bitmap = bitmap;
    fill(entry, *bitmap);
  } else if (entry.version != bitmap->version()) {
    fill(entry, *bitmap);
  } else {
    glBindTexture(GL_TEXTURE_2D, entry.texture);
  }
  if (smooth) {
    if (!entry.mipmapped) {
      glGenerateMipmap(GL_TEXTURE_2D);
      // The levels below the base add 1/4 + 1/16 + … of it, about a third.
      bytes_ += entry.bytes / 3;
      entry.mipmapped = true;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return true;
}

void GlBitmapTextures::dropGone() {
  // Each expired entry frees its texture and takes its bytes, mipmaps included, off the total.
  std::erase_if(entries_, [this](auto& item) {
    if (!item.second.bitmap.expired()) return false;
    glDeleteTextures(1, &item.second.texture);
    bytes_ -= item.second.bytes + (item.second.mipmapped ? item.second.bytes / 3 : 0);
    return true;
  });
}

}  // namespace openfl::_internal::renderer::gl
