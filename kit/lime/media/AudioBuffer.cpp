#include "lime/media/AudioBuffer.h"

namespace lime::media {

std::shared_ptr<AudioBuffer> AudioBuffer::fromBytes(const utils::Bytes& bytes) {
  (void)bytes;
  return nullptr;
}

std::shared_ptr<AudioBuffer> AudioBuffer::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::media
