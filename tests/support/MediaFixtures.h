#pragma once
// Real media files made at test time by real encoders: PNG through libspng's
// encoder, Ogg Vorbis through libvorbisenc. Deterministic: the same arguments give
// the same bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// PNG colour types, as the file format numbers them.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  PngColour colour = PngColour::Rgba;
  std::uint8_t bitDepth = 8;
  // Samples as the colour type and depth lay them out, rows top to bottom; 16-bit
  // samples in host byte order, depths below 8 packed high bit first per row.
  std::vector<std::uint8_t> samples;
  std::vector<std::array<std::uint8_t, 3>> palette = {};     // Palette only
  std::vector<std::uint8_t> paletteAlpha = {};               // Palette tRNS: alpha per entry
  std::optional<std::array<std::uint16_t, 3>> trnsKey = {};  // Grey (first value) or Rgb tRNS
  bool interlaced = false;                                   // Adam7
};

// Encodes the picture; throws std::runtime_error when libspng refuses it.
Bytes makePng(const PngPicture& picture);
// An 8-bit RGBA picture from width * height * 4 bytes.
Bytes makeRgbaPng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

// Rewrites the width and height in a PNG's header and fixes the header's checksum,
// leaving the pixel data as it was: a file that claims more than it holds.
Bytes withDeclaredSize(Bytes png, std::uint32_t width, std::uint32_t height);

// Encodes interleaved samples as one Ogg Vorbis stream (VBR at the given quality,
// -0.1 .. 1.0). Streams meant to be chained need distinct serials. Throws std::runtime_error when libvorbisenc refuses
// the settings.
Bytes makeOggVorbis(const std::vector<std::int16_t>& interleaved, int channels, int sampleRate, float quality = 0.4f,
                    int serial = 0x5e5c);

// A sine of the given frequency on every channel (channel c is inverted when c is
// odd, so channels can be told apart), amplitude in 16-bit units.
std::vector<std::int16_t> sineWave(std::size_t frames, int channels, int sampleRate, double frequency,
                                   double amplitude = 12000);

}  // namespace testsupport
