#include "lime/graphics/Image.h"

#include <algorithm>
#include <iterator>

#include <spng.h>

namespace lime::graphics {
namespace {

// Deflate cannot expand data by more than about 1032 to 1, so a header that declares
// more pixel data than the file could ever inflate to is a lie; refusing it before
// allocating keeps a few hostile bytes from costing hundreds of megabytes.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

int channelsOf(std::uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      return 1;
    case SPNG_COLOR_TYPE_TRUECOLOR:
      return 3;
    case SPNG_COLOR_TYPE_INDEXED:
      return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

std::shared_ptr<Image> Image::fromBytes(const utils::Bytes& bytes) { return fromBytes(bytes.data(), bytes.size()); }

std::shared_ptr<Image> Image::fromBytes(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return nullptr;

  Context ctx(spng_ctx_new(0));
  if (!ctx) return nullptr;
  if (spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide) != 0) return nullptr;
  if (spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes) != 0) return nullptr;
  if (spng_set_png_buffer(ctx.get(), data, size) != 0) return nullptr;

  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return nullptr;  // not a PNG, or a bad header
  const std::uint64_t pixelCount = std::uint64_t(ihdr.width) * ihdr.height;
  if (pixelCount == 0 || pixelCount > kMaxPixels) return nullptr;
  const std::uint64_t leastInflatedBytes =
      (pixelCount * std::uint64_t(channelsOf(ihdr.color_type)) * ihdr.bit_depth + 7) / 8;
  if (leastInflatedBytes > kMaxDeflateRatio * std::uint64_t(size)) return nullptr;

  std::size_t decodedSize = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &decodedSize) != 0) return nullptr;
  if (decodedSize != pixelCount * 4) return nullptr;

  auto image = std::make_shared<Image>();
  image->pixels.resize(decodedSize);
  if (spng_decode_image(ctx.get(), image->pixels.data(), decodedSize, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
    return nullptr;
  }
  // Read on to IEND so a file cut short after its pixel data still counts as broken.
  // The library does not insist on IEND's checksum, so look for the whole chunk
  // (its checksum is a constant).
  if (spng_decode_chunks(ctx.get()) != 0) return nullptr;
  static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  if (std::find_end(data, data + size, std::begin(kEnd), std::end(kEnd)) == data + size) return nullptr;

  spng_trns trns{};
  const bool hasTrns = spng_get_trns(ctx.get(), &trns) == 0;
  image->width = static_cast<int>(ihdr.width);
  image->height = static_cast<int>(ihdr.height);
  image->transparent = hasTrns || ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  return image;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::graphics
