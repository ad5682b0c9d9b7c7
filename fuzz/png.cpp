// PNG decoding over arbitrary bytes: no crash, no runaway allocation, and a picture
// that decodes is consistent with its size. Each input is tried as it is and with
// its chunk checksums made right, so mutations reach past the checksum test into
// the header, palette and pixel decoding.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lime/graphics/Image.h"

namespace {

void decode(const std::uint8_t* data, std::size_t size) {
  const auto image = lime::graphics::Image::fromBytes(data, size);
  if (image && (image->width <= 0 || image->height <= 0 ||
                image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4)) {
    std::abort();
  }
}

std::uint32_t bigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Rewrites each chunk's CRC after the 8-byte signature, as far as the chunks fit.
void fixChecksums(std::vector<std::uint8_t>& png) {
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint64_t length = bigEndian(&png[pos]);
    if (pos + 12 + length > png.size()) break;
    const auto crc = std::uint32_t(crc32(0, &png[pos + 4], uInt(4 + length)));
    std::uint8_t* out = &png[pos + 8 + length];
    out[0] = std::uint8_t(crc >> 24), out[1] = std::uint8_t(crc >> 16), out[2] = std::uint8_t(crc >> 8),
    out[3] = std::uint8_t(crc);
    pos += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decode(data, size);
  std::vector<std::uint8_t> fixed(data, data + size);
  fixChecksums(fixed);
  decode(fixed.data(), fixed.size());
  return 0;
}
