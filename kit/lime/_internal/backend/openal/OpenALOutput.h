#pragma once
// One OpenAL context on an open device with a single streaming source that plays the
// mixer's output: mixed blocks are queued as buffers, and played buffers are reused.
// The real device and the loopback device share it.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lime::media {
class AudioMixer;
}

namespace lime::_internal::backend::openal {

class OpenALOutput {
 public:
  // 2.9 ms at 44.1 kHz: small, so the queue a new sound waits behind stays short.
  static constexpr std::size_t kBlockFrames = 128;

  // Takes ownership of the device (closed with the output). `attributes` go to the
  // context (zero-terminated, may be null).
  OpenALOutput(ALCdevice* device, const ALCint* attributes);
  ~OpenALOutput();
  OpenALOutput(const OpenALOutput&) = delete;
  OpenALOutput& operator=(const OpenALOutput&) = delete;

  // False when the context or source could not be made.
  bool ready() const { return source_ != 0; }
  ALCdevice* device() const { return device_; }

  // Mixes blocks and queues them until at least `frames` frames wait unplayed, and
  // keeps the source playing (it stops by itself when it runs dry).
  void fill(media::AudioMixer& mixer, std::size_t frames);
  // Frames queued and not yet played.
  std::size_t framesWaiting();
  // Frames the device has taken from the queue since the output was made.
  std::uint64_t framesPlayed();
  // Times the queue ran dry before it was refilled: a gap heard each time.
  std::uint64_t dryRuns() const { return dryRuns_; }

 private:
  void recycle();

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
  std::vector<ALuint> free_;
  std::vector<ALuint> all_;
  std::size_t queuedBuffers_ = 0;
  std::uint64_t buffersPlayed_ = 0;  // taken back after playing
  std::uint64_t dryRuns_ = 0;
  std::vector<float> block_;
};

}  // namespace lime::_internal::backend::openal
