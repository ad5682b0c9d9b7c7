/*
 * Pays out the sound the kit's clock says is due by mixing it into a scratch buffer and discarding
 * it.
 */
#include "lime/_internal/backend/null/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "lime/media/AudioMixer.h"

namespace lime::_internal::backend::null {
namespace {
// A long stall of the loop is not caught up beyond this much sound.
constexpr double kMaxCatchUpMs = 1000;
constexpr std::size_t kChunkFrames = 1024;
[[maybe_unused]] const bool registered = AudioBackend::backends().add(
    {"null", 100, true, []() -> std::unique_ptr<AudioBackend> { return std::make_unique<NullAudioBackend>(); }});
}  // namespace

void NullAudioBackend::update(double nowMs) {
  if (mixer_ == nullptr) return;
  if (lastUpdate_ < 0 || nowMs < lastUpdate_) lastUpdate_ = nowMs;
  if (nowMs - lastUpdate_ > kMaxCatchUpMs) lastUpdate_ = nowMs - kMaxCatchUpMs;
  // At 44100 Hz, 1000 ms gives 44100 frames, mixed as 43 chunks of 1024 and one of 68; lastUpdate_
  // moves by those frames' exact time, so fractions carry over.
  auto frames = std::size_t(std::floor((nowMs - lastUpdate_) * sampleRate() / 1000.0));
  lastUpdate_ += double(frames) * 1000.0 / sampleRate();
  scratch_.resize(kChunkFrames * 2);
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunkFrames);
    mixer_->mix(scratch_.data(), n);
    frames -= n;
  }
}

}  // namespace lime::_internal::backend::null
