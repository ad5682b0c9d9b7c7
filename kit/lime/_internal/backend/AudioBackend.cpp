#include "lime/_internal/backend/AudioBackend.h"

#include <cstdlib>
#include <string_view>

#include "lime/_internal/backend/loopback/LoopbackAudioBackend.h"
#include "lime/_internal/backend/null/NullAudioBackend.h"
#include "lime/_internal/backend/openal/OpenALAudioBackend.h"
#include "lime/utils/Log.h"

namespace lime::_internal::backend {

std::shared_ptr<AudioBackend> makeAudioBackend() {
  const char* chosen = std::getenv("VESK_AUDIO");
  const std::string_view name = chosen != nullptr ? chosen : "";
  if (name == "null") return std::make_shared<null::NullAudioBackend>();
  if (name == "loopback") {
    if (auto loopback = loopback::LoopbackAudioBackend::open()) {
      loopback->setFollowsClock(true);
      return loopback;
    }
  } else if (auto device = openal::OpenALAudioBackend::open()) {
    return device;
  }
  utils::Log::warn("AudioMixer", "No audio device could be opened; sound is muted");
  return std::make_shared<null::NullAudioBackend>();
}

}  // namespace lime::_internal::backend
