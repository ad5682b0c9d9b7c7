// PNG decoding over arbitrary bytes: no crash, no runaway allocation, and a picture
// that decodes is consistent with its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lime/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = lime::graphics::Image::fromBytes(data, size);
  if (image && (image->width <= 0 || image->height <= 0 ||
                image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4)) {
    std::abort();
  }
  return 0;
}
