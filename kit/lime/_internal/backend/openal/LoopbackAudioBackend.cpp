/*
 * Drives OpenAL Soft's loopback device: open builds a context on it through OpenALOutput, render
 * tops up the output's queue from the mixer and then pulls the mixed samples out through
 * alcRenderSamplesSOFT, and update, when following the clock, renders the frames due since its
 * last call into a buffer nobody reads.
 */
#include "lime/_internal/backend/openal/LoopbackAudioBackend.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "lime/_internal/backend/openal/OpenALOutput.h"
#include "lime/media/AudioMixer.h"

namespace lime::_internal::backend::openal {
namespace {
// A long stall of the loop is not caught up beyond this much sound.
constexpr double kMaxCatchUpMs = 1000;

LPALCRENDERSAMPLESSOFT renderSamples() {
  // Looked up from the library by name on each call; open checks that it exists before any backend
  // is made.
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}
}  // namespace

std::unique_ptr<LoopbackAudioBackend> LoopbackAudioBackend::open(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto openDevice =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (openDevice == nullptr || renderSamples() == nullptr) return nullptr;
  ALCdevice* device = openDevice(nullptr);
  if (device == nullptr) return nullptr;
  // Float output without a limiter or HRTF: what the mixer sums comes out as it is.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  auto output = std::make_unique<OpenALOutput>(device, attributes);
  // Returning null destroys output, which closes the device opened above.
  if (!output->ready()) return nullptr;
  return std::unique_ptr<LoopbackAudioBackend>(new LoopbackAudioBackend(std::move(output), sampleRate));
}

LoopbackAudioBackend::LoopbackAudioBackend(std::unique_ptr<OpenALOutput> output, int sampleRate)
    : output_(std::move(output)), sampleRate_(sampleRate) {}

LoopbackAudioBackend::~LoopbackAudioBackend() = default;

namespace {
// Asked for by name (VESK_AUDIO=loopback), it renders by the kit's clock.
[[maybe_unused]] const bool registered =
    AudioBackend::backends().add({"loopback", 50, true, []() -> std::unique_ptr<AudioBackend> {
                                    auto backend = LoopbackAudioBackend::open();
                                    // Only a backend made by the table follows the clock; one from
                                    // open() directly waits for setFollowsClock.
                                    if (backend) backend->setFollowsClock(true);
                                    return backend;
                                  }});
}  // namespace

void LoopbackAudioBackend::start(media::AudioMixer& mixer) { mixer_ = &mixer; }

void LoopbackAudioBackend::stop() { mixer_ = nullptr; }

std::vector<float> LoopbackAudioBackend::render(std::size_t frames) {
  std::vector<float> out(frames * 2, 0.0f);
  render(out.data(), frames);
  return out;
}

void LoopbackAudioBackend::render(float* out, std::size_t frames) {
  if (mixer_ == nullptr || frames == 0) {
    // Without a started mixer, silence is written and the device is not rendered, so nothing
    // advances.
    std::fill(out, out + frames * 2, 0.0f);
    return;
  }
  // The queue is filled kLeadFrames past the request so the frames about to be rendered are
  // already queued.
  output_->fill(*mixer_, frames + kLeadFrames);
  renderSamples()(output_->device(), out, ALCsizei(frames));
}

void LoopbackAudioBackend::update(double nowMs) {
  if (!byClock_) return;
  if (lastUpdate_ < 0 || nowMs < lastUpdate_) lastUpdate_ = nowMs;
  // Trace: after a 5000 ms stall from 0, elapsed is capped at 1000, 44100 frames are rendered,
  // lastUpdate_ reaches 1000, and the check below then jumps it to 5000, dropping the rest.
  const double elapsed = std::min(nowMs - lastUpdate_, kMaxCatchUpMs);
  const auto frames = std::size_t(std::floor(elapsed * sampleRate_ / 1000.0));
  // Under one frame's time nothing is rendered, and lastUpdate_ keeps the remainder for the next
  // call.
  if (frames == 0) return;
  lastUpdate_ += double(frames) * 1000.0 / sampleRate_;
  if (nowMs - lastUpdate_ > kMaxCatchUpMs) lastUpdate_ = nowMs;
  // In pieces into one reused buffer: a frame of the kit allocates nothing here.
  constexpr std::size_t kPieceFrames = 1024;
  scratch_.resize(kPieceFrames * 2);
  for (std::size_t done = 0; done < frames; done += kPieceFrames) {
    render(scratch_.data(), std::min(kPieceFrames, frames - done));
  }
}

}  // namespace lime::_internal::backend::openal
