/*
 * Keeps pixels as premultiplied 0xAARRGGBB words. Writes premultiply, and reads unpremultiply back
 * to straight colour. image() builds a straight RGBA byte copy, which is cached until the next
 * change. Every pixel change ends in changed(): that takes a new version from a process-wide
 * counter, signals DisplayRevision and drops the cached copy. Opaque pictures force alpha to 255
 * on every write. Rectangles are cut to whole pixels inside the picture before use.
 */
#include "openfl/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "openfl/display/DisplayRevision.h"
#include "runtime/Error.h"

namespace openfl::display {

namespace {

std::uint32_t premultiply(std::uint32_t straight) {
  std::uint32_t a = straight >> 24;
  if (a == 255) return straight;
  if (a == 0) return 0;
  // Rounds to nearest: c = 200 at a = 128 gives (25600 + 127) / 255 = 100.
  auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((straight >> 16) & 0xFF) << 16) | (scale((straight >> 8) & 0xFF) << 8) |
         scale(straight & 0xFF);
}

std::uint32_t unpremultiply(std::uint32_t stored) {
  std::uint32_t a = stored >> 24;
  if (a == 255) return stored;
  if (a == 0) return 0;
  // Rounds to nearest and caps at 255, since a stored channel may exceed its alpha. 100 at a = 128
  // gives (25500 + 64) / 128 = 199, so a stored-then-read 200 comes back as 199.
  auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (scale((stored >> 16) & 0xFF) << 16) | (scale((stored >> 8) & 0xFF) << 8) | scale(stored & 0xFF);
}

// This is the bit position of the channel's byte within 0xAARRGGBB.
int channelShift(BitmapDataChannel channel) {
  switch (channel) {
    case BitmapDataChannel::ALPHA:
      return 24;
    case BitmapDataChannel::RED:
      return 16;
    case BitmapDataChannel::GREEN:
      return 8;
    case BitmapDataChannel::BLUE:
      return 0;
  }
  return 0;
}

// The whole pixels of the rectangle within 0..width x 0..height: [x0, x1) x [y0, y1).
struct PixelSpan {
  int x0, y0, x1, y1;
};

PixelSpan clip(const geom::Rectangle& rect, int width, int height) {
  // Both edges are floored and clamped to 0..limit, and NaN becomes 0. Take x = -1.5 with width 3:
  // x0 = floor(-1.5) = -2, clamped to 0, and x1 = floor(1.5) = 1, so the span is [0, 1). A span
  // whose end is not past its start is empty.
  auto whole = [](double v, int limit) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::floor(v), 0.0, double(limit)));
  };
  return {whole(rect.x, width), whole(rect.y, height), whole(rect.x + rect.width, width),
          whole(rect.y + rect.height, height)};
}

// Pictures on every thread share one count, so no two states ever share a number.
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent), version_(nextVersion()) {
  // The product is taken in 64 bits, so a huge width times height cannot wrap before it is
  // checked.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) {
    throw runtime::Error("Invalid BitmapData size " + std::to_string(width) + "x" + std::to_string(height));
  }
  if (!transparent_) fillColor |= 0xFF000000;
  pixels_.assign(static_cast<std::size_t>(width) * height, premultiply(fillColor));
}

BitmapData::BitmapData(std::shared_ptr<lime::graphics::Image> image) : version_(nextVersion()) {
  if (!image) throw runtime::Error("BitmapData needs a picture");
  width_ = image->width;
  height_ = image->height;
  transparent_ = image->transparent;
  std::size_t count = static_cast<std::size_t>(std::max(width_, 0)) * static_cast<std::size_t>(std::max(height_, 0));
  // A picture whose bytes fall short of its size is drawn transparent where they are missing.
  pixels_.assign(count, transparent_ ? 0 : 0xFF000000);
  std::size_t available = std::min(count, image->pixels.size() / 4);
  for (std::size_t i = 0; i < available; ++i) {
    const std::uint8_t* p = image->pixels.data() + i * 4;
    // Source bytes are in R, G, B, A order. The alpha byte is ignored for opaque pictures.
    std::uint32_t a = transparent_ ? p[3] : 255;
    pixels_[i] = premultiply((a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
  }
}

std::shared_ptr<BitmapData> BitmapData::fromImage(std::shared_ptr<lime::graphics::Image> image) {
  // Unlike the constructor, a missing image gives null here instead of an error.
  if (!image) return nullptr;
  return std::make_shared<BitmapData>(std::move(image));
}

void BitmapData::changed() {
  // Dropping straight_ makes the next image() call rebuild from the current pixels.
  version_ = nextVersion();
  DisplayRevision::changed();
  straight_.reset();
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return unpremultiply(at(x, y));
}

std::uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

void BitmapData::setPixel32(int x, int y, std::uint32_t color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Out-of-range writes return before changed(), so they do not bump the version.
  if (!transparent_) color |= 0xFF000000;
  at(x, y) = premultiply(color);
  changed();
}

void BitmapData::fillRect(const geom::Rectangle& rect, std::uint32_t color) {
  if (!transparent_) color |= 0xFF000000;
  std::uint32_t stored = premultiply(color);
  PixelSpan span = clip(rect, width_, height_);
  for (int y = span.y0; y < span.y1; ++y) {
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + span.x0,
              pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + span.x1, stored);
  }
  // The version changes even when the rectangle covers no pixels.
  changed();
}

void BitmapData::copyChannel(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                             BitmapDataChannel sourceChannel, BitmapDataChannel destChannel) {
  // An opaque picture has no alpha to write, so the call does nothing and keeps its version.
  if (destChannel == BitmapDataChannel::ALPHA && !transparent_) return;
  PixelSpan from = clip(sourceRect, source.width_, source.height_);
  // The first source pixel left after clipping lands at destPoint.
  int dx = static_cast<int>(std::floor(destPoint.x)) - from.x0;
  int dy = static_cast<int>(std::floor(destPoint.y)) - from.y0;
  int readShift = channelShift(sourceChannel), writeShift = channelShift(destChannel);
  // Read everything first: the source may be this picture.
  std::vector<std::uint32_t> values;
  values.reserve(static_cast<std::size_t>(std::max(0, from.x1 - from.x0)) * std::max(0, from.y1 - from.y0));
  for (int y = from.y0; y < from.y1; ++y) {
    // getPixel32 yields straight colour, so the copied byte is the unpremultiplied channel value.
    for (int x = from.x0; x < from.x1; ++x) values.push_back((source.getPixel32(x, y) >> readShift) & 0xFF);
  }
  std::size_t i = 0;
  for (int y = from.y0; y < from.y1; ++y) {
    for (int x = from.x0; x < from.x1; ++x, ++i) {
      int tx = x + dx, ty = y + dy;
      // Pixels that fall outside this picture are skipped.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      // The channel is swapped in straight colour and then stored premultiplied again. Writing
      // alpha 0 therefore wipes the pixel's colour.
      std::uint32_t straight = unpremultiply(at(tx, ty));
      // A fully transparent pixel keeps no colour; its channels read as 0.
      straight = (straight & ~(0xFFu << writeShift)) | (values[i] << writeShift);
      at(tx, ty) = premultiply(straight);
    }
  }
  changed();
}

std::shared_ptr<lime::graphics::Image> BitmapData::image() const {
  // Callers share the cached image until the next change.
  if (straight_) return straight_;
  auto image = std::make_shared<lime::graphics::Image>();
  image->width = width_;
  image->height = height_;
  image->transparent = transparent_;
  image->pixels.resize(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    std::uint32_t straight = unpremultiply(pixels_[i]);
    image->pixels[i * 4] = (straight >> 16) & 0xFF;
    image->pixels[i * 4 + 1] = (straight >> 8) & 0xFF;
    image->pixels[i * 4 + 2] = straight & 0xFF;
    // Bytes are written in R, G, B, A order, the same order the image constructor reads.
    image->pixels[i * 4 + 3] = straight >> 24;
  }
  straight_ = image;
  return image;
}

}  // namespace openfl::display
