#pragma once
// The process's one mixer: at most 32 sounds playing at a time, music and effects
// together, each resampled to the output rate, scaled by its volume and pan and
// summed into stereo for the audio backend. Repeats of a sound are gapless: the
// frame after the last of one play is the first of the next.
//
// Sounds are started, stopped and steered from the event-loop thread; the backend
// mixes from its own thread. Completion is posted back to the event loop of the
// thread that started the sound.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "lime/app/Event.h"
#include "lime/media/AudioBuffer.h"

namespace lime::_internal::backend {
class AudioBackend;
}
namespace lime::app {
class Application;
}

namespace lime::media {

class AudioMixer {
 public:
  static constexpr std::size_t kMaxVoices = 32;
  using VoiceId = std::uint64_t;  // 0 is no voice

  // Every member has an initialiser: a request names only the fields it sets.
  struct PlayRequest {
    std::shared_ptr<const AudioBuffer> buffer{};
    double startMs = 0;  // into the first play; later plays start at the beginning
    int plays = 1;       // below 1 counts as 1
    double volume = 1;   // 0..1, NaN as 0
    double pan = 0;      // -1..1, NaN as 0
    // Posted to the event loop of the thread that asked, after the last play; let go
    // unrun when the sound is stopped.
    std::function<void()> onComplete{};
  };

  static AudioMixer& instance();

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Starts a sound; 0 when it has no frames, it cannot be decoded, or 32 sounds play
  // already. A start at or past the end leaves the first play empty: the next plays
  // from the beginning, and with none the sound ends (and completes) at once.
  VoiceId play(PlayRequest request);
  // Ends a sound without completion.
  void stop(VoiceId voice);
  void stopAll();
  bool isPlaying(VoiceId voice) const;
  // Milliseconds into the sound of the frame playing now; 0 once it has ended.
  double position(VoiceId voice) const;
  void setTransform(VoiceId voice, double volume, double pan);
  // Moves a playing sound to that point of its current repeat (clamped to it).
  void seek(VoiceId voice, double milliseconds);
  std::size_t playing() const;

  // Opens the output on a worker thread, unless one is open or opening, so the first
  // play finds the device ready instead of waiting for it to open; that play starts
  // it. Loop thread; the application calls it as its loop starts.
  void prepareOutput();
  // Replaces the backend (stopping every sound, and waiting for an output still
  // opening, which is then let go); null goes back to choosing one on the next play,
  // and lets go of the running application's frames.
  void setBackend(std::shared_ptr<_internal::backend::AudioBackend> backend);
  std::shared_ptr<_internal::backend::AudioBackend> backend() const;
  int sampleRate() const;

  // The output frame a sound's first frame was mixed into, counting from the
  // backend's start; none before it is mixed. With what the device has taken, it
  // says how long a play waited to be heard.
  std::optional<std::uint64_t> startFrame(VoiceId voice) const;

  // Backend side: mixes the next `frames` stereo frames (interleaved floats in
  // -1..1) and moves every sound on by as much.
  void mix(float* out, std::size_t frames);
  // Loop thread: lets a backend that plays by the kit's clock catch up.
  void update();

 private:
  struct Voice;
  // While a backend plays by the kit's clock, the running application's frames move
  // it on. The listener holds `alive`, which goes with the application's listeners,
  // so a gone application is never touched and a new one at the same address is
  // still hooked.
  struct ClockHook {
    app::Application* application = nullptr;
    app::Event<int>::Handle handle = 0;
    std::weak_ptr<void> alive;
  };

  // Takes a backend that no sound plays on yet and starts it.
  void attach(std::shared_ptr<_internal::backend::AudioBackend> backend);
  void hookClock();
  void unhookClock();
  // The output prepareOutput opened, else one opened now; waits for one opening.
  std::shared_ptr<_internal::backend::AudioBackend> takeOpenedOutput();
  // Waits for an output still opening, and lets it go.
  void dropOpenedOutput();

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  VoiceId lastId_ = 0;
  int sampleRate_ = 44100;
  std::shared_ptr<_internal::backend::AudioBackend> backend_;
  std::uint64_t framesMixed_ = 0;  // since the backend started
  ClockHook clockHook_;
  // The output opening on a worker, and what it opened; the loop thread joins it.
  std::thread opener_;
  std::shared_ptr<_internal::backend::AudioBackend> opened_;
};

}  // namespace lime::media
