#pragma once
// The seam between the kit's mixer and the machine's sound output. A backend pulls
// mixed stereo frames from the mixer: a real device on a thread of its own, the
// loopback device when a test renders, the null twin by the kit's clock.

#include <functional>
#include <memory>
#include <string>

#include "lime/_internal/backend/BackendTable.h"

namespace lime::media {
class AudioMixer;
}

namespace lime::_internal::backend {

class AudioBackend {
 public:
  using Table = BackendTable<AudioBackend>;
  // The audio backends by name: "openal" (the machine's device), and on demand
  // "loopback" and "null". VESK_AUDIO chooses one.
  static Table& backends();
  // Work a backend needs done before it may be opened on a worker thread (the
  // environment its library reads, say), registered beside it from its static
  // initialiser; prepareAudioBackends runs each once.
  static bool addPreparation(std::function<void()> prepare);

  virtual ~AudioBackend() = default;

  virtual std::string name() const = 0;
  // The output rate in frames per second, which the mixer resamples to.
  virtual int sampleRate() const = 0;
  // Starts pulling from the mixer. The mixer outlives the backend's use of it: it
  // calls stop() before it lets a backend go.
  virtual void start(media::AudioMixer& mixer) = 0;
  virtual void stop() = 0;
  // Loop thread, once a frame, with the kit's clock: a backend that plays by that
  // clock mixes the frames due.
  virtual void update(double nowMs) {}
  virtual bool followsClock() const { return false; }
};

// Runs the preparations not run yet. On the thread that owns the environment (the
// loop thread), before a backend is opened anywhere.
void prepareAudioBackends();

// The backend VESK_AUDIO names, else the first that opens. When none serves, one
// warning line and the null backend: the program plays on silently.
std::shared_ptr<AudioBackend> makeAudioBackend();

}  // namespace lime::_internal::backend
