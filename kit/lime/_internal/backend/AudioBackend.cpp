#include "lime/_internal/backend/AudioBackend.h"

#include <exception>
#include <string>

#include "lime/utils/Log.h"

namespace lime::_internal::backend {

AudioBackend::Table& AudioBackend::backends() {
  static Table table("audio", "VESK_AUDIO");
  return table;
}

std::shared_ptr<AudioBackend> makeAudioBackend() {
  std::string reason;
  try {
    return AudioBackend::backends().create();
  } catch (const std::exception& error) {
    // Sound is not worth stopping the movie for: it plays on without.
    reason = error.what();
  }
  utils::Log::warn("AudioMixer", "No audio output, sound is muted (" + reason + ")");
  try {
    return AudioBackend::backends().createNamed("null");
  } catch (const std::exception&) {
    return nullptr;  // a build without the null backend: sounds then give no channel
  }
}

}  // namespace lime::_internal::backend
