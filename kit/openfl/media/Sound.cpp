#include "openfl/media/Sound.h"

#include "runtime/Error.h"

namespace openfl::media {

Sound::Sound(std::shared_ptr<lime::media::AudioBuffer> buffer) : buffer_(std::move(buffer)) {
  if (!buffer_) throw runtime::Error("Sound needs an audio buffer");
}

std::shared_ptr<Sound> Sound::fromAudioBuffer(std::shared_ptr<lime::media::AudioBuffer> buffer) {
  if (!buffer) return nullptr;
  return std::make_shared<Sound>(std::move(buffer));
}

}  // namespace openfl::media
