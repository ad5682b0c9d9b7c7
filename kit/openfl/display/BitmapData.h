#pragma once
// A picture the display list can show, over a decoded lime picture.

#include <memory>

#include "lime/graphics/Image.h"

namespace openfl::display {

class BitmapData {
 public:
  explicit BitmapData(std::shared_ptr<lime::graphics::Image> image);

  // Null for a null picture.
  static std::shared_ptr<BitmapData> fromImage(std::shared_ptr<lime::graphics::Image> image);

  const std::shared_ptr<lime::graphics::Image>& image() const { return image_; }
  int width() const { return image_->width; }
  int height() const { return image_->height; }
  bool transparent() const { return image_->transparent; }

 private:
  std::shared_ptr<lime::graphics::Image> image_;
};

}  // namespace openfl::display
