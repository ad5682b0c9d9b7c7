/*
 * Makes media bytes for tests through libspng and libvorbis with libogg. makePng configures an
 * encoder context that writes to memory, sets the header and an optional PLTE and tRNS, encodes,
 * then copies out and frees the buffer the library returns; makeRgbaPng fills a PngPicture for it.
 * withDeclaredSize patches an encoded PNG's IHDR in place. makeOggVorbis drives libvorbis
 * analysis, turning packets into Ogg pages, and sineWave makes samples to feed it.
 */
#include "support/MediaFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <spng.h>
#include <vorbis/vorbisenc.h>
#include <zlib.h>

namespace testsupport {
namespace {

// A unique_ptr deleter, so the context is freed on every throw path in makePng.
struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// A nonzero libspng code becomes a runtime_error naming the step along with spng_strerror's text.
void check(int error, const char* what) {
  if (error != 0) throw std::runtime_error(std::string(what) + ": " + spng_strerror(error));
}

// PNG integers are big-endian: 320 is written as 00 00 01 40.
void writeBigEndian(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

}  // namespace

Bytes makePng(const PngPicture& picture) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::runtime_error("spng_ctx_new failed");
  // Encoding into memory lets spng_get_png_buffer hand back the whole file.
  check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), "SPNG_ENCODE_TO_BUFFER");

  spng_ihdr ihdr{};
  ihdr.width = picture.width;
  ihdr.height = picture.height;
  ihdr.bit_depth = picture.bitDepth;
  ihdr.color_type = static_cast<std::uint8_t>(picture.colour);
  ihdr.interlace_method = picture.interlaced ? 1 : 0;
  check(spng_set_ihdr(ctx.get(), &ihdr), "spng_set_ihdr");

  // Checked before any copy, because the entries and type3_alpha arrays the loops below fill hold
  // 256 values.
  if (picture.palette.size() > 256 || picture.paletteAlpha.size() > 256) {
    throw std::runtime_error("a palette has at most 256 entries");
  }
  if (picture.colour == PngColour::Palette) {
    spng_plte plte{};
    plte.n_entries = static_cast<std::uint32_t>(picture.palette.size());
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
      // Palette entries are opaque here; transparency comes only from tRNS.
      plte.entries[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2], 255};
    }
    check(spng_set_plte(ctx.get(), &plte), "spng_set_plte");
  }
  if (!picture.paletteAlpha.empty() || picture.trnsKey) {
    spng_trns trns{};
    // The first key value fills both gray and red, so one key serves grey and RGB pictures; the
    // colour type decides which fields count.
    if (picture.trnsKey) {
      trns.gray = (*picture.trnsKey)[0];
      trns.red = (*picture.trnsKey)[0];
      trns.green = (*picture.trnsKey)[1];
      trns.blue = (*picture.trnsKey)[2];
    }
    trns.n_type3_entries = static_cast<std::uint32_t>(picture.paletteAlpha.size());
    std::copy(picture.paletteAlpha.begin(), picture.paletteAlpha.end(), trns.type3_alpha);
    check(spng_set_trns(ctx.get(), &trns), "spng_set_trns");
  }

  // SPNG_ENCODE_FINALIZE ends the file, so the buffer fetched next is complete.
  check(
      spng_encode_image(ctx.get(), picture.samples.data(), picture.samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
      "spng_encode_image");
  std::size_t size = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &size, &error);
  check(error, "spng_get_png_buffer");
  // The buffer is the caller's to release, so it is copied into Bytes and freed.
  Bytes png(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
  std::free(buffer);
  return png;
}

Bytes makeRgbaPng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colour = PngColour::Rgba;
  picture.samples = rgba;
  return makePng(picture);
}

// Width sits at 16, height at 20 and the CRC at 29 (8 + 4 + 4 + 13). The CRC covers the type and
// data, bytes 12 to 28.
Bytes withDeclaredSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), then IHDR: length (4), type (4), data (13), CRC (4).
  if (png.size() < 33 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    throw std::runtime_error("not a PNG with IHDR first");
  }
  writeBigEndian(png.data() + 16, width);
  writeBigEndian(png.data() + 20, height);
  const auto crc = crc32(0, png.data() + 12, 4 + 13);
  writeBigEndian(png.data() + 29, static_cast<std::uint32_t>(crc));
  return png;
}

Bytes makeOggVorbis(const std::vector<std::int16_t>& interleaved, int channels, int sampleRate, float quality,
                    int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // On refusal the info is cleared before throwing; nothing else has been set up yet.
  if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("vorbis_encode_init_vbr refused the settings");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "vesk tests");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  Bytes out;
  auto appendPage = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };

  // The three header packets are flushed onto their own pages before any audio packet goes in.
  ogg_packet identification, commentPacket, setup;
  vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &setup);
  ogg_stream_packetin(&stream, &identification);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &setup);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(page);

  // Feed the samples a block at a time, then an empty write that ends the stream;
  // after each write, move every finished packet into pages.
  const std::size_t frames = interleaved.size() / std::size_t(channels);
  constexpr std::size_t kBlock = 1024;
  std::size_t start = 0;
  for (bool last = false; !last;) {
    // start never exceeds frames, so the subtraction cannot wrap; count reaches 0 once every frame
    // is fed.
    const std::size_t count = std::min(kBlock, frames - start);
    last = count == 0;
    if (!last) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(count));
      for (std::size_t f = 0; f < count; ++f) {
        for (int c = 0; c < channels; ++c) {
          // Scales 16-bit samples to about -1..1: 16384 becomes 0.5.
          buffer[c][f] = interleaved[(start + f) * channels + c] / 32768.0f;
        }
      }
      start += count;
    }
    // A write of 0 frames marks the end of the stream, so the encoder emits its last blocks.
    // pageout gives only full pages, and the flush after the loop writes the remainder.
    vorbis_analysis_wrote(&dsp, int(count));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) appendPage(page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(page);

  // Cleanup runs in the reverse order of setup.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<std::int16_t> sineWave(std::size_t frames, int channels, int sampleRate, double frequency,
                                   double amplitude) {
  std::vector<std::int16_t> samples(frames * std::size_t(channels));
  // Radians per frame: 441 Hz at 44100 Hz gives 2π/100, one period every 100 frames.
  const double step = 2.0 * M_PI * frequency / sampleRate;
  for (std::size_t f = 0; f < frames; ++f) {
    const double v = amplitude * std::sin(step * double(f));
    for (int c = 0; c < channels; ++c) {
      // Odd channels take the negated value, rounded to the nearest integer.
      samples[f * channels + c] = static_cast<std::int16_t>(std::lround(c % 2 ? -v : v));
    }
  }
  return samples;
}

}  // namespace testsupport
