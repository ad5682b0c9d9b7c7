#include "lime/_internal/backend/openal/OpenALAudioBackend.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "lime/_internal/backend/openal/OpenALOutput.h"
#include "lime/_internal/backend/openal/PeriodConfigFile.h"
#include "lime/media/AudioMixer.h"

namespace lime::_internal::backend::openal {
namespace {
constexpr int kRate = 44100;
// The device is asked for 10 ms periods, and about one period waits queued ahead
// of it: a new sound reaches the device within about 10 ms, and a feeder that wakes
// every few milliseconds refills the queue before the next period takes it.
constexpr int kPeriodsPerSecond = 100;
// Beyond a whole period of the device, a few feeder wakes' worth.
constexpr std::size_t kFramesBeyondPeriod = 256;

// The device's period. A device may keep periods of its own (OpenAL Soft's wave
// writer mixes 1024 frames at a time unless its configuration says otherwise): each
// one takes a whole period from the queue at once, so less queued runs the source
// dry in every period and plays the music at a fraction of its speed, cut by gaps.
std::size_t periodOf(ALCdevice* device, int rate) {
  ALCint refresh = kPeriodsPerSecond;
  alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
  if (refresh <= 0) refresh = kPeriodsPerSecond;
  return std::size_t((rate + refresh - 1) / refresh);
}

// Backends that ignore the context's ALC_REFRESH take the period from the
// configuration: ours asks for the same 10 ms. Only when this backend may be tried:
// its open removes the file again.
[[maybe_unused]] const bool prepared = AudioBackend::addPreparation([] {
  const char* chosen = std::getenv(AudioBackend::backends().variable().c_str());
  if (chosen != nullptr && *chosen != '\0' && std::string_view(chosen) != "openal") return;
  PeriodConfigFile::request(kRate / kPeriodsPerSecond);
});
}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  // OpenAL Soft has read its configuration by now, whether a device opened or not.
  PeriodConfigFile::discard();
  if (device == nullptr) return nullptr;
  const ALCint attributes[] = {ALC_FREQUENCY, kRate, ALC_REFRESH, kPeriodsPerSecond, 0};
  auto output = std::make_unique<OpenALOutput>(device, attributes);
  if (!output->ready()) return nullptr;
  ALCint rate = kRate;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  if (rate <= 0) rate = kRate;
  const std::size_t period = periodOf(device, rate);
  return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(std::move(output), rate, period));
}

OpenALAudioBackend::OpenALAudioBackend(std::unique_ptr<OpenALOutput> output, int sampleRate, std::size_t periodFrames)
    : output_(std::move(output)),
      sampleRate_(sampleRate),
      periodFrames_(periodFrames),
      framesAhead_(periodFrames + kFramesBeyondPeriod) {}

OpenALAudioBackend::~OpenALAudioBackend() { stop(); }

namespace {
[[maybe_unused]] const bool registered = AudioBackend::backends().add(
    {"openal", 0, false, []() -> std::unique_ptr<AudioBackend> { return OpenALAudioBackend::open(); }});
}  // namespace

void OpenALAudioBackend::start(media::AudioMixer& mixer) {
  if (running_.exchange(true)) return;
  feeder_ = std::thread([this, &mixer] {
    while (running_.load()) {
      {
        std::lock_guard lock(outputMutex_);
        output_->fill(mixer, framesAhead_);
      }
      // A device thread paces itself by the queue it feeds, not by the kit's clock.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
}

void OpenALAudioBackend::stop() {
  running_.store(false);
  if (feeder_.joinable()) feeder_.join();
}

std::uint64_t OpenALAudioBackend::framesPlayed() {
  std::lock_guard lock(outputMutex_);
  return output_->framesPlayed();
}

std::uint64_t OpenALAudioBackend::dryRuns() {
  std::lock_guard lock(outputMutex_);
  return output_->dryRuns();
}

}  // namespace lime::_internal::backend::openal
