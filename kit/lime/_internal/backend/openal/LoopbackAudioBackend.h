#pragma once
// OpenAL Soft's loopback device: the real OpenAL mix, rendered into memory when
// asked instead of to speakers. Tests render it step by step to hear what plays;
// chosen for the program (VESK_AUDIO=loopback), it renders by the kit's clock.

#include <cstddef>
#include <memory>
#include <vector>

#include "lime/_internal/backend/AudioBackend.h"

namespace lime::_internal::backend::openal {

class OpenALOutput;

class LoopbackAudioBackend final : public AudioBackend {
 public:
  // Null when OpenAL Soft offers no loopback device.
  static std::unique_ptr<LoopbackAudioBackend> open(int sampleRate = 44100);
  ~LoopbackAudioBackend() override;

  std::string name() const override { return "loopback"; }
  int sampleRate() const override { return sampleRate_; }
  void start(media::AudioMixer& mixer) override;
  void stop() override;
  void update(double nowMs) override;
  bool followsClock() const override { return byClock_; }

  // Renders the next `frames` stereo frames of the device's output. The mixer runs a
  // little ahead of what is rendered, so sounds' positions lead by at most
  // kLeadFrames + OpenALOutput::kBlockFrames frames.
  std::vector<float> render(std::size_t frames);
  // The same into out (frames * 2 floats), allocating nothing.
  void render(float* out, std::size_t frames);
  // With the block, at most 384 frames (8.7 ms) queued ahead of a new sound.
  static constexpr std::size_t kLeadFrames = 256;

  // Whether update() renders by the kit's clock (off while a test renders by hand).
  void setFollowsClock(bool byClock) { byClock_ = byClock; }

 private:
  LoopbackAudioBackend(std::unique_ptr<OpenALOutput> output, int sampleRate);

  std::unique_ptr<OpenALOutput> output_;
  int sampleRate_;
  media::AudioMixer* mixer_ = nullptr;
  bool byClock_ = false;
  double lastUpdate_ = -1;
  std::vector<float> scratch_;  // what update() renders, heard by no one
};

}  // namespace lime::_internal::backend::openal
