/*
 * Tests for Image::fromBytes and Image::fromFile. PNG files are built in memory with makePng from
 * small PngPicture descriptions, decoded, and compared with hand-written RGBA bytes, width, height
 * and a transparency flag. The same bytes are then emptied, cut short, damaged or given false
 * header sizes, and each result must be null. decodeCases is rebuilt for each test that needs it,
 * so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lime/graphics/Image.h"
#include "support/MediaFixtures.h"
#include "support/TempFolder.h"

using lime::graphics::Image;
using testsupport::Bytes;
using testsupport::makePng;
using testsupport::PngColour;
using testsupport::PngPicture;

namespace {

// One decoding row: the picture to encode, the pixels expected back as four bytes per pixel in row
// order, and whether the decoder should report the image as transparent.
struct DecodeCase {
  const char* name;
  PngPicture picture;
  std::vector<std::uint8_t> expectedRgba;
  bool transparent;
};

// Builds 16-bit samples whose narrowed 8-bit value is known exactly, so the 16-bit rows can reuse
// plain 8-bit expectations.
std::vector<std::uint8_t> sixteenBit(std::initializer_list<std::uint8_t> highBytes) {
  // v * 257 has the same high and low byte, so every sane narrowing (shift or
  // rounding) gives v back.
  std::vector<std::uint8_t> samples;
  for (std::uint8_t v : highBytes) {
    // For example, 250 * 257 = 64250, which is 0xFAFA. Both bytes are equal, so the host byte
    // order that the reinterpret_cast below exposes does not change the two bytes inserted.
    const std::uint16_t wide = std::uint16_t(v * 257);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&wide);
    samples.insert(samples.end(), raw, raw + 2);
  }
  return samples;
}

// Covers each PNG colour type at 8 bits, 1-bit and 2-bit packing, tRNS given as palette alphas or
// as a colour key, Adam7 interlacing and 16-bit depth.
std::vector<DecodeCase> decodeCases() {
  std::vector<DecodeCase> cases;
  // 3 x 2, rows distinct so their order shows.
  cases.push_back({"rgba8",
                   {3, 2, PngColour::Rgba, 8, {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,  //
                                               10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120}},
                   {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,  //
                    10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120},
                   true});
  // With no alpha channel and no tRNS, each pixel gains alpha 255 and transparent is expected
  // false.
  cases.push_back({"rgb8",
                   {2, 2, PngColour::Rgb, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}},
                   {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 250, 251, 252, 255},
                   false});
  // Grey samples are copied into R, G and B, so 77 becomes 77, 77, 77, 255.
  cases.push_back(
      {"grey8", {3, 1, PngColour::Grey, 8, {0, 77, 255}}, {0, 0, 0, 255, 77, 77, 77, 255, 255, 255, 255, 255}, false});
  // Grey-alpha keeps its alpha byte, so one zero alpha is enough for transparent to be true.
  cases.push_back(
      {"grey-alpha8", {2, 1, PngColour::GreyAlpha, 8, {90, 0, 200, 255}}, {90, 90, 90, 0, 200, 200, 200, 255}, true});
  // 1-bit grey: 10100000 -> white, black, white, black, black.
  cases.push_back({"grey1",
                   {5, 1, PngColour::Grey, 1, {0xA0}},
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255},
                   false});
  {
    // Samples are palette indexes 2, 0, 1, so the output starts with the third entry.
    PngPicture palette{3, 1, PngColour::Palette, 8, {2, 0, 1}};
    palette.palette = {{{10, 20, 30}}, {{40, 50, 60}}, {{70, 80, 90}}};
    palette.paletteAlpha = {0, 99};  // the third entry has no alpha: opaque
    // Index 0 takes alpha 0 and index 1 takes alpha 99, as listed in paletteAlpha, giving
    // 10,20,30,0 and 40,50,60,99.
    cases.push_back({"palette8-trns", palette, {70, 80, 90, 255, 10, 20, 30, 0, 40, 50, 60, 99}, true});
    // The same palette without tRNS must come out fully opaque and not transparent.
    palette.paletteAlpha.clear();
    cases.push_back({"palette8", palette, {70, 80, 90, 255, 10, 20, 30, 255, 40, 50, 60, 255}, false});
  }
  {
    // 2-bit indexes 3,0,1,2 packed into one byte.
    PngPicture packed{4, 1, PngColour::Palette, 2, {0b11000110}};
    // With indexes 3,0,1,2, the first output pixel is entry 3, which is the only entry with an
    // alpha other than 255 (7).
    packed.palette = {{{1, 1, 1}}, {{2, 2, 2}}, {{3, 3, 3}}, {{4, 4, 4}}};
    packed.paletteAlpha = {255, 255, 255, 7};
    cases.push_back({"palette2-trns", packed, {4, 4, 4, 7, 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}, true});
  }
  {
    // The key matches the first pixel exactly. The second pixel differs from it only in blue (6
    // against 7), so the match must cover all three channels for that pixel to stay opaque.
    PngPicture keyed{2, 1, PngColour::Rgb, 8, {9, 8, 7, 9, 8, 6}};
    keyed.trnsKey = {{9, 8, 7}};
    cases.push_back({"rgb8-trns-key", keyed, {9, 8, 7, 0, 9, 8, 6, 255}, true});
  }
  {
    // For grey, only the first slot of the key is filled. The expected output shows that only the
    // sample 34 is keyed out.
    PngPicture greyKey{2, 1, PngColour::Grey, 8, {33, 34}};
    greyKey.trnsKey = {{34, 0, 0}};
    cases.push_back({"grey8-trns-key", greyKey, {33, 33, 33, 255, 34, 34, 34, 0}, true});
  }
  {
    // Adam7 spreads a 9 x 9 picture over all seven passes.
    PngPicture interlaced{9, 9, PngColour::Rgb, 8, std::vector<std::uint8_t>(9 * 9 * 3)};
    // The red channel equals the pixel index (0 to 80), so any pixel that de-interlacing puts in
    // the wrong place changes the output. The blue value i * 3 wraps modulo 256.
    interlaced.interlaced = true;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < 81; ++i) {
      const std::uint8_t rgb[] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)};
      std::copy(rgb, rgb + 3, interlaced.samples.begin() + std::ptrdiff_t(i * 3));
      rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    cases.push_back({"rgb8-interlaced", interlaced, rgba, false});
  }
  // The expected bytes are the high bytes passed to sixteenBit, in the same order.
  cases.push_back({"rgba16",
                   {2, 1, PngColour::Rgba, 16, sixteenBit({1, 2, 3, 4, 250, 128, 0, 255})},
                   {1, 2, 3, 4, 250, 128, 0, 255},
                   true});
  cases.push_back({"rgb16",
                   {1, 2, PngColour::Rgb, 16, sixteenBit({5, 6, 7, 200, 201, 202})},
                   {5, 6, 7, 255, 200, 201, 202, 255},
                   false});
  cases.push_back(
      {"grey16", {2, 1, PngColour::Grey, 16, sixteenBit({17, 240})}, {17, 17, 17, 255, 240, 240, 240, 255}, false});
  return cases;
}

}  // namespace

// Each case is encoded, decoded and compared field by field. SCOPED_TRACE names the failing row.
TEST(Image, DecodesEveryColourTypeToStraightRgba) {
  for (const auto& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    const Bytes png = makePng(c.picture);
    // Offset 28 is the last IHDR data byte: 8 signature bytes, 4 length, 4 type, then 12 bytes
    // before the interlace byte. Checking it first shows the test file really uses the interlace
    // mode the case asks for, before the decoder is blamed.
    ASSERT_EQ(png.at(28), c.picture.interlaced ? 1 : 0);  // IHDR's interlace method
    const auto image = Image::fromBytes(png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, int(c.picture.width));
    EXPECT_EQ(image->height, int(c.picture.height));
    EXPECT_EQ(image->transparent, c.transparent);
    EXPECT_EQ(image->pixels, c.expectedRgba);
  }
}

// Each input here must yield null rather than a partial image.
TEST(Image, RefusesBytesThatAreNotAWholePng) {
  const Bytes png = makePng(decodeCases()[0].picture);
  const Bytes signature(png.begin(), png.begin() + 8);
  Bytes garbage(200);
  // A fixed byte pattern that has no PNG signature. The products wrap modulo 256.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37 + 11);
  Bytes wrongSignature = png;
  // Only one signature byte is changed, so the rest of the file is still a valid PNG.
  wrongSignature[1] = 'Q';

  EXPECT_EQ(Image::fromBytes(Bytes{}), nullptr);
  EXPECT_EQ(Image::fromBytes(nullptr, 0), nullptr);
  EXPECT_EQ(Image::fromBytes(garbage), nullptr);
  EXPECT_EQ(Image::fromBytes(signature), nullptr);
  EXPECT_EQ(Image::fromBytes(wrongSignature), nullptr);

  // Every cut, including one that only loses the end marker.
  for (std::size_t length = 1; length < png.size(); ++length) {
    const Bytes cut(png.begin(), png.begin() + std::ptrdiff_t(length));
    EXPECT_EQ(Image::fromBytes(cut), nullptr) << "cut to " << length << " of " << png.size();
  }
}

// Flips bits in the compressed pixel data of an otherwise valid file and expects null. It then
// checks that the untouched file decodes, so the refusal comes from the damage alone.
TEST(Image, RefusesDamagedPixelData) {
  PngPicture picture{16, 16, PngColour::Rgb, 8, std::vector<std::uint8_t>(16 * 16 * 3)};
  for (std::size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = std::uint8_t(i * 7);
  const Bytes png = makePng(picture);
  // Find the first IDAT's data and damage its middle.
  std::size_t idat = 0;
  // The search starts after the 8-byte signature. It stops while four bytes of chunk type can
  // still be read.
  for (std::size_t i = 8; i + 8 < png.size(); ++i) {
    // Compares only the four letters, not the terminator of the string literal.
    if (std::equal(png.begin() + std::ptrdiff_t(i), png.begin() + std::ptrdiff_t(i) + 4, "IDAT")) {
      // The chunk type is followed directly by its data, so i + 4 is the first data byte.
      idat = i + 4;
      break;
    }
  }
  ASSERT_NE(idat, 0u);
  Bytes damaged = png;
  // XOR with 0x55 flips four of the eight bits, so the damaged byte always differs from the
  // original.
  damaged[idat + 10] ^= 0x55;
  EXPECT_EQ(Image::fromBytes(damaged), nullptr);
  ASSERT_NE(Image::fromBytes(png), nullptr);
}

TEST(Image, RefusesHeadersThatClaimMoreThanTheFileCanHold) {
  // Each row rewrites only the declared width and height of this 4 x 4 file. The compressed data
  // stays the same size, so the decoder must not trust the header alone.
  const Bytes png = makePng({4, 4, PngColour::Rgba, 8, std::vector<std::uint8_t>(4 * 4 * 4, 200)});
  struct Case {
    std::uint32_t width, height;
  } cases[] = {
      {4096, 4096},              // within every limit, far more than 100 bytes can inflate to
      {16384, 16384},            // beyond the pixel limit
      {4, Image::kMaxSide + 1},  // beyond the side limit
      {0x7fffffff, 0x7fffffff},  // the largest size the format allows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(Image::fromBytes(testsupport::withDeclaredSize(png, c.width, c.height)), nullptr);
  }
}

// A flat colour over 1024 x 1024 pixels is 4,194,304 RGBA bytes.
TEST(Image, DecodesALargeButHighlyCompressedPicture) {
  // A flat colour compresses about as well as deflate allows; the guard against
  // lying headers must still let it through.
  constexpr std::uint32_t side = 1024;
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 12, rgba[i + 1] = 34, rgba[i + 2] = 56, rgba[i + 3] = 255;
  }
  const Bytes png = testsupport::makeRgbaPng(side, side, rgba);
  // The file must be smaller than 4194304 / 500 = 8388 bytes. A size check on headers therefore
  // has to allow at least a 500:1 expansion for this picture to decode.
  ASSERT_LT(png.size(), rgba.size() / 500);  // really is that compressible
  const auto image = Image::fromBytes(png);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels, rgba);
}

// The first file is the 2 x 2 rgb8 case, so a width of 2 shows it decoded. The empty file, the
// missing name and the folder must each give null.
TEST(Image, FromFileGivesNullForMissingOrEmptyFiles) {
  vesk::test::TempFolder dir("vesk-image");
  const Bytes png = makePng(decodeCases()[1].picture);
  const auto image = Image::fromFile(dir.write("fin.png", png));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(Image::fromFile(dir.write("empty.png", Bytes{})), nullptr);
  EXPECT_EQ(Image::fromFile(dir.path("missing.png")), nullptr);
  EXPECT_EQ(Image::fromFile(dir.path("")), nullptr);  // a folder, not a file
}
