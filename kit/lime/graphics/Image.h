#pragma once
// A decoded picture: straight (not premultiplied) RGBA, 8 bits a channel, rows top
// to bottom. `transparent` says whether the picture carries an alpha channel.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lime/utils/Bytes.h"

namespace lime::graphics {

class Image {
 public:
  int width = 0;
  int height = 0;
  bool transparent = false;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA

  // Bounds on what the PNG decoder accepts, so a hostile header cannot make it
  // allocate without limit. A picture beyond them decodes to null.
  static constexpr std::uint32_t kMaxSide = 16384;                       // pixels a side
  static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;       // 256 MiB as RGBA
  static constexpr std::size_t kMaxChunkBytes = 16u * 1024 * 1024;       // one ancillary chunk
  static constexpr std::size_t kMaxChunkCacheBytes = 64u * 1024 * 1024;  // all kept chunks

  // Decodes PNG bytes (any colour type and depth; palette, grey and tRNS keys become
  // alpha, 16-bit samples keep their high byte); null when they are empty, not a
  // PNG, truncated, corrupt or beyond the bounds above.
  static std::shared_ptr<Image> fromBytes(const utils::Bytes& bytes);
  static std::shared_ptr<Image> fromBytes(const std::uint8_t* data, std::size_t size);
  // Reads and decodes a file; null when it is missing, empty or undecodable.
  static std::shared_ptr<Image> fromFile(const std::string& path);

  // The RGBA bytes of the pixel at (x, y); for tests and tools.
  const std::uint8_t* pixel(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
  }
};

}  // namespace lime::graphics
