#pragma once
// The process's mixer on OpenAL Soft's loopback device, rendered by the test in
// steps, with completions delivered by an event loop on the test thread.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lime/_internal/backend/openal/LoopbackAudioBackend.h"
#include "lime/_internal/backend/openal/OpenALOutput.h"
#include "lime/app/EventLoop.h"
#include "lime/media/AudioBuffer.h"
#include "lime/media/AudioMixer.h"
#include "lime/system/Clock.h"

namespace testsupport {

class LoopbackOutput {
 public:
  static constexpr int kRate = 44100;
  // How far the mix, and so positions and completions, may lead what is rendered.
  static constexpr std::size_t kMixLead = lime::_internal::backend::openal::LoopbackAudioBackend::kLeadFrames +
                                          lime::_internal::backend::openal::OpenALOutput::kBlockFrames;

  explicit LoopbackOutput(lime::app::EventLoop& loop) : loop_(loop) { restart(); }
  ~LoopbackOutput() { lime::media::AudioMixer::instance().setBackend(nullptr); }
  LoopbackOutput(const LoopbackOutput&) = delete;
  LoopbackOutput& operator=(const LoopbackOutput&) = delete;

  // A fresh device with nothing queued, so the next sound is heard from the first
  // rendered frame (the mixer otherwise runs a little ahead of the output).
  void restart() {
    backend = lime::_internal::backend::openal::LoopbackAudioBackend::open(kRate);
    if (!backend) throw std::runtime_error("OpenAL Soft offers no loopback device");
    lime::media::AudioMixer::instance().setBackend(backend);
  }

  // Renders `frames` frames and delivers the completions they caused.
  std::vector<float> render(std::size_t frames) {
    auto out = backend->render(frames);
    loop_.runPending();
    return out;
  }
  std::vector<float> renderMs(double ms) { return render(std::size_t(ms * kRate / 1000)); }

  std::shared_ptr<lime::_internal::backend::openal::LoopbackAudioBackend> backend;

 private:
  lime::app::EventLoop& loop_;
};

// The largest magnitude on one side (0 left, 1 right) over frames [from, to).
inline double peak(const std::vector<float>& stereo, int channel, std::size_t from = 0,
                   std::size_t to = std::size_t(-1)) {
  double p = 0;
  for (std::size_t f = from; f < std::min(to, stereo.size() / 2); ++f) {
    p = std::max(p, double(std::fabs(stereo[f * 2 + std::size_t(channel)])));
  }
  return p;
}

class LoopbackAudio : public ::testing::Test {
 protected:
  static constexpr int kRate = LoopbackOutput::kRate;
  static constexpr std::size_t kMixLead = LoopbackOutput::kMixLead;

  static lime::media::AudioMixer& mixer() { return lime::media::AudioMixer::instance(); }

  void restart() {
    output.restart();
    backend = output.backend;
  }
  std::vector<float> render(std::size_t frames) { return output.render(frames); }

  // A decoded buffer from interleaved samples.
  static std::shared_ptr<lime::media::AudioBuffer> pcm(std::vector<std::int16_t> samples, int channels,
                                                       int sampleRate = kRate) {
    auto buffer = std::make_shared<lime::media::AudioBuffer>();
    buffer->channels = channels;
    buffer->sampleRate = sampleRate;
    buffer->data = std::move(samples);
    return buffer;
  }

  lime::app::EventLoop loop{std::make_shared<lime::system::ManualClock>()};
  LoopbackOutput output{loop};
  std::shared_ptr<lime::_internal::backend::openal::LoopbackAudioBackend> backend = output.backend;
};

}  // namespace testsupport
