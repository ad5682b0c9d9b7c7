#pragma once
// The machine's default sound device through OpenAL Soft, fed from a thread of its
// own that keeps a short queue of mixed blocks ahead of the speakers.

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

#include "lime/_internal/backend/AudioBackend.h"

namespace lime::_internal::backend::openal {

class OpenALOutput;

class OpenALAudioBackend final : public AudioBackend {
 public:
  // Null when no device can be opened.
  static std::unique_ptr<OpenALAudioBackend> open();
  ~OpenALAudioBackend() override;

  std::string name() const override { return "openal"; }
  int sampleRate() const override { return sampleRate_; }
  void start(media::AudioMixer& mixer) override;
  void stop() override;

 private:
  OpenALAudioBackend(std::unique_ptr<OpenALOutput> output, int sampleRate, std::size_t framesAhead);

  std::unique_ptr<OpenALOutput> output_;
  int sampleRate_;
  std::size_t framesAhead_;  // kept queued ahead of the device
  std::thread feeder_;
  std::atomic<bool> running_{false};
};

}  // namespace lime::_internal::backend::openal
