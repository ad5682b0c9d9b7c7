#pragma once
// Decoded sound: interleaved signed 16-bit samples.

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

  // Decodes Ogg Vorbis bytes; null when they are empty or cannot be decoded.
  static std::shared_ptr<AudioBuffer> fromBytes(const utils::Bytes& bytes);
  // Reads and decodes a file; null when it is missing, empty or undecodable.
  static std::shared_ptr<AudioBuffer> fromFile(const std::string& path);
};

}  // namespace lime::media
