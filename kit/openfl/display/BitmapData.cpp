#include "openfl/display/BitmapData.h"

#include "runtime/Error.h"

namespace openfl::display {

BitmapData::BitmapData(std::shared_ptr<lime::graphics::Image> image) : image_(std::move(image)) {
  if (!image_) throw runtime::Error("BitmapData needs a picture");
}

std::shared_ptr<BitmapData> BitmapData::fromImage(std::shared_ptr<lime::graphics::Image> image) {
  if (!image) return nullptr;
  return std::make_shared<BitmapData>(std::move(image));
}

}  // namespace openfl::display
