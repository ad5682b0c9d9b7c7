#pragma once
// The machine's default sound device through OpenAL Soft, fed from a thread of its
// own that keeps a short queue of mixed blocks ahead of the speakers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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

  // The device's period in frames, as it reports it.
  std::size_t periodFrames() const { return periodFrames_; }
  // Frames the device has taken from the mix since start(); any thread.
  std::uint64_t framesPlayed();
  // Times the device found the queue empty (a gap heard each time); any thread.
  std::uint64_t dryRuns();

 private:
  OpenALAudioBackend(std::unique_ptr<OpenALOutput> output, int sampleRate, std::size_t periodFrames);

  std::mutex outputMutex_;  // the feeder's and the callers' turns at the output
  std::unique_ptr<OpenALOutput> output_;
  int sampleRate_;
  std::size_t periodFrames_;
  std::size_t framesAhead_;  // kept queued ahead of the device
  std::thread feeder_;
  std::atomic<bool> running_{false};
};

}  // namespace lime::_internal::backend::openal
