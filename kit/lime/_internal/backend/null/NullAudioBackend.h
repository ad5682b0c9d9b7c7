#pragma once
// Sound without a device: the mixer still moves every sound on by the kit's clock,
// so positions advance and completions arrive, but nothing is heard.

#include <vector>

#include "lime/_internal/backend/AudioBackend.h"

namespace lime::_internal::backend::null {

class NullAudioBackend final : public AudioBackend {
 public:
  std::string name() const override { return "null"; }
  int sampleRate() const override { return 44100; }
  void start(media::AudioMixer& mixer) override { mixer_ = &mixer; }
  void stop() override { mixer_ = nullptr; }
  void update(double nowMs) override;
  bool followsClock() const override { return true; }

 private:
  media::AudioMixer* mixer_ = nullptr;
  double lastUpdate_ = -1;
  std::vector<float> scratch_;
};

}  // namespace lime::_internal::backend::null
