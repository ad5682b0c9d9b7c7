#pragma once
// A decoded picture: straight (not premultiplied) RGBA, 8 bits a channel, rows top
// to bottom. `transparent` says whether the picture carries an alpha channel.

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

  // Decodes PNG bytes; null when they are empty or cannot be decoded.
  static std::shared_ptr<Image> fromBytes(const utils::Bytes& bytes);
  // Reads and decodes a file; null when it is missing, empty or undecodable.
  static std::shared_ptr<Image> fromFile(const std::string& path);
};

}  // namespace lime::graphics
