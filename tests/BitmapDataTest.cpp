// Pictures made by size or from decoded pictures: straight colour in and out over
// premultiplied storage, filling, and merging a separate alpha picture by channel.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "openfl/display/BitmapData.h"
#include "support/Errors.h"

namespace {

using openfl::display::BitmapData;
using openfl::display::BitmapDataChannel;

// Builds a decoded picture from straight RGBA bytes, four per pixel, row by row; the byte count is
// kept as given, so a short vector can be passed, as a later test does.
std::shared_ptr<lime::graphics::Image> picture(int width, int height, bool transparent,
                                               std::vector<std::uint8_t> rgba) {
  auto image = std::make_shared<lime::graphics::Image>();
  image->width = width;
  image->height = height;
  image->transparent = transparent;
  image->pixels = std::move(rgba);
  return image;
}

// Storage multiplies each colour by alpha/255 and rounds; reading divides back. For 0x40112233:
// 0x11*64/255 = 4.27 stores 4, which reads back as 4*255/64 = 15.9, so 0x10.
TEST(BitmapDataTest, StraightColourInPremultipliedStorage) {
  struct Case {
    std::uint32_t set, stored, read;
  };
  const std::vector<Case> cases = {
      {0xFF336699, 0xFF336699, 0xFF336699},  // opaque: as is
      {0x80FF8000, 0x80804000, 0x80FF8000},  // half: halved, and back
      {0x00FFFFFF, 0x00000000, 0x00000000},  // invisible keeps no colour
      {0x01FF0000, 0x01010000, 0x01FF0000},
      {0x40112233, 0x4004090D, 0x40102434},  // low alpha: the nearest the stored form holds
  };
  for (const auto& c : cases) {
    // Two pixels wide, so index 1 of the row-major storage is the written pixel.
    BitmapData bitmap(2, 1, true, 0);
    bitmap.setPixel32(1, 0, c.set);
    EXPECT_EQ(bitmap.premultipliedPixels()[1], c.stored) << std::hex << c.set;
    EXPECT_EQ(bitmap.getPixel32(1, 0), c.read) << std::hex << c.set;
    // getPixel is the same colour with the alpha byte dropped.
    EXPECT_EQ(bitmap.getPixel(1, 0), c.read & 0xFFFFFF);
  }
}

// Alpha is forced to 0xFF both at creation and on each write, and the colour is kept unscaled by
// the given alpha.
TEST(BitmapDataTest, OpaquePicturesKeepFullAlpha) {
  BitmapData bitmap(2, 2, false, 0x00123456);
  EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF123456u);
  bitmap.setPixel32(1, 1, 0x10ABCDEF);
  EXPECT_EQ(bitmap.getPixel32(1, 1), 0xFFABCDEFu);
}

// A coordinate equal to the width is already outside; writes there are dropped and reads give 0.
TEST(BitmapDataTest, OutsideThePictureNothingIsReadOrWritten) {
  BitmapData bitmap(2, 2, true, 0xFF000000);
  bitmap.setPixel32(2, 0, 0xFFFFFFFF);
  bitmap.setPixel32(-1, 0, 0xFFFFFFFF);
  EXPECT_EQ(bitmap.getPixel32(2, 0), 0u);
  EXPECT_EQ(bitmap.getPixel32(0, -1), 0u);
  for (auto pixel : bitmap.premultipliedPixels()) EXPECT_EQ(pixel, 0xFF000000u);
}

TEST(BitmapDataTest, FillRectIsClippedToThePicture) {
  BitmapData bitmap(4, 3, true, 0);
  // The rectangle is x, y, width, height. Rows -5..1 are clipped to 0..1, and columns 2..11 to
  // 2..3.
  bitmap.fillRect({2, -5, 10, 7}, 0xFF00FF00);                          // x 2..3, y 0..1
  std::vector<std::uint32_t> expected = {0, 0, 0xFF00FF00, 0xFF00FF00,  //
                                         0, 0, 0xFF00FF00, 0xFF00FF00,  //
                                         0, 0, 0,          0};
  EXPECT_EQ(bitmap.premultipliedPixels(), expected);
}

TEST(BitmapDataTest, SizesOutsideTheBoundsAreRefused) {
  // Zero and negative sides are refused, as are a side of 16385 and a square of 16384 per side.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 1}, {1, -1}, {16385, 1}, {16384, 16384}}) {
    EXPECT_EQ(errorOf([&] { BitmapData(w, h); }),
              "Invalid BitmapData size " + std::to_string(w) + "x" + std::to_string(h));
  }
}

TEST(BitmapDataTest, FromADecodedPictureAndBackToStraightRgba) {
  // The first pixel is red at alpha 128: straight 0x80FF0000, stored halved as 0x80800000.
  auto image = picture(2, 1, true, {255, 0, 0, 128, 10, 20, 30, 255});
  BitmapData bitmap(image);
  EXPECT_EQ(bitmap.getPixel32(0, 0), 0x80FF0000u);
  EXPECT_EQ(bitmap.premultipliedPixels()[0], 0x80800000u);
  EXPECT_EQ(bitmap.image()->pixels, image->pixels);

  // A write shows in the straight bytes that image() returns, and the untouched first pixel keeps
  // its bytes.
  bitmap.setPixel32(1, 0, 0xFF010203);
  EXPECT_EQ(bitmap.image()->pixels, (std::vector<std::uint8_t>{255, 0, 0, 128, 1, 2, 3, 255}));
}

TEST(BitmapDataTest, APictureShortOfBytesIsTransparentWhereTheyAreMissing) {
  // Only the first pixel has bytes, so the rest read as fully transparent.
  BitmapData bitmap(picture(2, 2, true, {9, 9, 9, 255}));
  EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF090909u);
  EXPECT_EQ(bitmap.getPixel32(1, 1), 0u);
}

TEST(BitmapDataTest, AlphaMergeOfAColourAndAMaskPicture) {
  // An opaque colour picture and a grey mask whose red channel is the alpha.
  BitmapData colour(picture(2, 1, false, {200, 100, 50, 255, 0, 0, 255, 255}));
  BitmapData mask(picture(2, 1, false, {255, 255, 255, 255, 64, 64, 64, 255}));
  BitmapData merged(2, 1, true, 0xFF000000);
  for (auto channel : {BitmapDataChannel::RED, BitmapDataChannel::GREEN, BitmapDataChannel::BLUE}) {
    merged.copyChannel(colour, colour.rect(), {0, 0}, channel, channel);
  }
  merged.copyChannel(mask, mask.rect(), {0, 0}, BitmapDataChannel::RED, BitmapDataChannel::ALPHA);
  // Pixel 0 takes colour 200,100,50 (C8,64,32) and alpha 255 from the mask; pixel 1 takes blue and
  // alpha 64 (0x40).
  EXPECT_EQ(merged.getPixel32(0, 0), 0xFFC86432u);
  EXPECT_EQ(merged.getPixel32(1, 0), 0x400000FFu);

  // An opaque picture takes no alpha.
  colour.copyChannel(mask, mask.rect(), {0, 0}, BitmapDataChannel::RED, BitmapDataChannel::ALPHA);
  EXPECT_EQ(colour.getPixel32(1, 0), 0xFF0000FFu);
}

TEST(BitmapDataTest, CopyChannelClipsToBothPicturesAndMayReadItself) {
  BitmapData bitmap(3, 1, true, 0);
  bitmap.setPixel32(0, 0, 0xFF0A0000);
  bitmap.setPixel32(1, 0, 0xFF140000);
  bitmap.setPixel32(2, 0, 0xFF1E0000);
  // Red of x 0..2 into blue at x 1..: the last source pixel falls off the edge.
  bitmap.copyChannel(bitmap, {-1, 0, 10, 1}, {1, 0}, BitmapDataChannel::RED, BitmapDataChannel::BLUE);
  // Clipping the source start from -1 to 0 does not move the destination: source x 0 still lands
  // at x 1. Red is read and blue written, so the pixels already written do not change what is read
  // later.
  EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF0A0000u);
  EXPECT_EQ(bitmap.getPixel32(1, 0), 0xFF14000Au);
  EXPECT_EQ(bitmap.getPixel32(2, 0), 0xFF1E0014u);
}

}  // namespace
