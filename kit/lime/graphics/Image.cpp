#include "lime/graphics/Image.h"

namespace lime::graphics {

std::shared_ptr<Image> Image::fromBytes(const utils::Bytes& bytes) {
  (void)bytes;
  return nullptr;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::graphics
