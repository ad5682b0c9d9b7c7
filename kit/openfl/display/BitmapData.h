#pragma once
// A picture the display list can show. Pixels are stored premultiplied by their
// alpha as 0xAARRGGBB words, rows top to bottom, the form a renderer blends with;
// getPixel32 and setPixel32 speak straight (not premultiplied) colour, so a colour
// read back under a low alpha is the nearest the stored form holds.
// An opaque picture (transparent false) keeps every alpha at 0xFF.

#include <cstdint>
#include <memory>
#include <vector>

#include "lime/graphics/Image.h"
#include "openfl/display/BitmapDataChannel.h"
#include "openfl/geom/Point.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::display {

class BitmapData {
 public:
  // Bounds on a picture made by size, as for decoded pictures.
  static constexpr int kMaxSide = static_cast<int>(lime::graphics::Image::kMaxSide);
  static constexpr std::uint64_t kMaxPixels = lime::graphics::Image::kMaxPixels;

  // A picture of the size filled with the straight colour 0xAARRGGBB. Raises for a
  // size below 1 or beyond the bounds.
  BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
  // A copy of a decoded picture; raises for a null one.
  explicit BitmapData(std::shared_ptr<lime::graphics::Image> image);

  // Null for a null picture.
  static std::shared_ptr<BitmapData> fromImage(std::shared_ptr<lime::graphics::Image> image);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  geom::Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  // Straight 0xAARRGGBB; 0 outside the picture.
  std::uint32_t getPixel32(int x, int y) const;
  // Straight 0xRRGGBB; 0 outside.
  std::uint32_t getPixel(int x, int y) const;
  // Outside the picture nothing changes.
  void setPixel32(int x, int y, std::uint32_t color);
  // Fills the part of the rectangle within the picture.
  void fillRect(const geom::Rectangle& rect, std::uint32_t color);
  // Copies one channel of the source's rectangle into a channel of this picture at
  // destPoint, clipped to both pictures. The other channels stay as they were; an
  // opaque picture takes no alpha.
  void copyChannel(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                   BitmapDataChannel sourceChannel, BitmapDataChannel destChannel);

  // The stored pixels: premultiplied 0xAARRGGBB, width * height words.
  const std::vector<std::uint32_t>& premultipliedPixels() const { return pixels_; }
  // Names the pixels as they stand: a new number, unique in the process, at the
  // making and after every change, so a renderer knows when its copy is stale.
  std::uint64_t version() const { return version_; }
  // The picture as straight RGBA, made when asked and kept until the next change; for
  // tools and tests (renderers take the premultiplied pixels).
  std::shared_ptr<lime::graphics::Image> image() const;

 private:
  std::uint32_t& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void changed();

  int width_;
  int height_;
  bool transparent_;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t version_;
  mutable std::shared_ptr<lime::graphics::Image> straight_;
};

}  // namespace openfl::display
