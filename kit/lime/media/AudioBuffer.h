#pragma once
// Decoded sound: interleaved signed 16-bit samples.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lime/utils/Bytes.h"

namespace lime::media {

class AudioBuffer {
 public:
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 16;
  std::vector<std::int16_t> data;  // frames * channels samples

  // Bounds on what the decoder accepts, so a small hostile file cannot make it
  // allocate without limit (silence compresses to almost nothing). A stream beyond
  // them decodes to null. 512 MiB is about 50 minutes of 44.1 kHz stereo.
  static constexpr int kMaxChannels = 8;  // the channel layouts Vorbis defines
  static constexpr std::size_t kMaxDecodedBytes = 512u * 1024 * 1024;

  // Decodes a whole Ogg Vorbis stream (chained streams are joined when they share
  // channel count and rate); null when the bytes are empty, not Ogg Vorbis, corrupt
  // (a damaged page or packet) or truncated (the last page does not end the stream).
  // A cut file is refused rather than played short, so a broken asset shows as one.
  static std::shared_ptr<AudioBuffer> fromBytes(const utils::Bytes& bytes);
  static std::shared_ptr<AudioBuffer> fromBytes(const std::uint8_t* bytes, std::size_t size);
  // Reads and decodes a file; null when it is missing, empty or undecodable.
  static std::shared_ptr<AudioBuffer> fromFile(const std::string& path);

  std::size_t frames() const { return channels > 0 ? data.size() / std::size_t(channels) : 0; }
};

}  // namespace lime::media
