#pragma once
// Sound data: interleaved signed 16-bit samples decoded at once, or an Ogg Vorbis
// stream kept encoded and decoded as it plays (music).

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
  std::vector<std::int16_t> data;  // frames * channels samples; empty for a streamed buffer
  // For a streamed buffer: the whole encoded file, and its declared length in frames.
  utils::SharedBytes stream;
  std::size_t streamFrames = 0;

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

  // Keeps the bytes to decode as they play; null when they are not a whole Ogg
  // Vorbis stream (its headers unreadable, or cut before its last page). Damage
  // further in shows when playing reaches it: the play ends there.
  static std::shared_ptr<AudioBuffer> streamFromBytes(utils::SharedBytes bytes);
  static std::shared_ptr<AudioBuffer> streamFromFile(const std::string& path);

  bool isStreamed() const { return stream != nullptr; }
  std::size_t frames() const {
    if (stream) return streamFrames;
    return channels > 0 ? data.size() / std::size_t(channels) : 0;
  }
};

}  // namespace lime::media
