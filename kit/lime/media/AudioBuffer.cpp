/*
 * Turns Ogg Vorbis bytes into an AudioBuffer in one of two ways. The whole-decode path reads all
 * frames into 16-bit samples, with a cap on the total. The streaming path keeps the encoded bytes
 * and records only the format and declared length. Both refuse bytes whose last page does not end
 * the stream. Both open a VorbisStream limited to kMaxChannels.
 */
#include "lime/media/AudioBuffer.h"

#include "lime/media/VorbisStream.h"

namespace lime::media {

std::shared_ptr<AudioBuffer> AudioBuffer::fromBytes(const utils::Bytes& bytes) {
  return fromBytes(bytes.data(), bytes.size());
}

std::shared_ptr<AudioBuffer> AudioBuffer::fromBytes(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return nullptr;
  // Checked before any decoding, so a cut file is refused even when its headers read well.
  if (!endsWithEndOfStream(bytes, size)) return nullptr;
  auto decoder = VorbisStream::open(bytes, size, nullptr, kMaxChannels);
  if (!decoder) return nullptr;

  auto buffer = std::make_shared<AudioBuffer>();
  buffer->channels = decoder->channels();
  buffer->sampleRate = decoder->sampleRate();
  buffer->bitsPerSample = 16;

  // The declared length (from the last page's granule position) only sizes the first
  // allocation, and only when it is plausible for the file's size; the decoded
  // samples decide the rest.
  constexpr std::uint64_t kPlausibleExpansion = 64;
  const std::uint64_t declaredFrames = decoder->declaredFrames();
  // Bounding declaredFrames first keeps the next product from overflowing. Example: a 1 MB stereo
  // file declaring 10 million frames needs 40 MB, within 64 times 1 MB, so 20 million samples are
  // reserved.
  if (declaredFrames > 0 && declaredFrames <= kMaxDecodedBytes) {
    const std::uint64_t declaredBytes = declaredFrames * 2u * std::uint64_t(buffer->channels);
    if (declaredBytes <= kMaxDecodedBytes && declaredBytes <= kPlausibleExpansion * std::uint64_t(size)) {
      buffer->data.reserve(std::size_t(declaredFrames) * std::size_t(buffer->channels));
    }
  }

  // 512 MiB of 2-byte samples: 268,435,456 samples.
  constexpr std::size_t kMaxSamples = kMaxDecodedBytes / sizeof(std::int16_t);
  std::int16_t chunk[8192];
  // Only whole frames fit in a chunk. Example: 6 channels give 1365 frames, which is 8190 samples.
  const std::size_t chunkFrames = std::size(chunk) / std::size_t(buffer->channels);
  for (;;) {
    const long got = decoder->read(chunk, chunkFrames);
    if (got == 0) break;
    if (got < 0) return nullptr;  // damaged, or parts of different shape one buffer cannot hold
    const std::size_t samples = std::size_t(got) * std::size_t(buffer->channels);
    // Tested before inserting, so data never grows past the cap.
    if (buffer->data.size() + samples > kMaxSamples) return nullptr;
    buffer->data.insert(buffer->data.end(), chunk, chunk + samples);
  }
  // Only a declared length that was too long leaves spare room worth giving back.
  if (buffer->data.capacity() - buffer->data.size() > buffer->data.size() / 8) buffer->data.shrink_to_fit();
  return buffer;
}

std::shared_ptr<AudioBuffer> AudioBuffer::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return fromBytes(*bytes);
}

std::shared_ptr<AudioBuffer> AudioBuffer::streamFromBytes(utils::SharedBytes bytes) {
  if (!bytes || bytes->empty()) return nullptr;
  if (!endsWithEndOfStream(bytes->data(), bytes->size())) return nullptr;
  auto decoder = VorbisStream::open(bytes, kMaxChannels);
  if (!decoder) return nullptr;
  auto buffer = std::make_shared<AudioBuffer>();
  buffer->channels = decoder->channels();
  buffer->sampleRate = decoder->sampleRate();
  buffer->bitsPerSample = 16;
  // The declared length is recorded without decoding, so it may differ from what plays.
  buffer->streamFrames = std::size_t(decoder->declaredFrames());
  // The shared bytes stay alive here for each play to open its own stream from.
  buffer->stream = std::move(bytes);
  return buffer;
}

std::shared_ptr<AudioBuffer> AudioBuffer::streamFromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return streamFromBytes(std::make_shared<const utils::Bytes>(std::move(*bytes)));
}

}  // namespace lime::media
