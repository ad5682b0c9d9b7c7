// Ogg Vorbis decoding over arbitrary bytes: no crash, no runaway allocation, and a
// sound that decodes holds whole frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lime/media/AudioBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto buffer = lime::media::AudioBuffer::fromBytes(data, size);
  if (buffer && (buffer->channels < 1 || buffer->sampleRate < 1 ||
                 buffer->data.size() % std::size_t(buffer->channels) != 0)) {
    std::abort();
  }
  return 0;
}
