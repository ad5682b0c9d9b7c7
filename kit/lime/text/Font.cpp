#include "lime/text/Font.h"

namespace lime::text {

std::shared_ptr<Font> Font::fromBytes(utils::SharedBytes bytes) {
  if (!bytes || bytes->empty()) return nullptr;
  auto font = std::make_shared<Font>();
  font->data = std::move(bytes);
  return font;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  auto font = fromBytes(std::make_shared<const utils::Bytes>(std::move(*bytes)));
  font->path = path;
  return font;
}

}  // namespace lime::text
