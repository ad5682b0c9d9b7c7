#pragma once
// One play of a sound in the mixer. It sends "soundComplete" on the event loop once
// its last repeat has ended, never after stop(). The mixer keeps a playing channel
// alive, so a sound plays to its end whether or not anyone holds its channel.

#include <memory>

#include "lime/media/AudioMixer.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/media/SoundTransform.h"

namespace openfl::media {

class Sound;

class SoundChannel final : public events::EventDispatcher {
 public:
  // Made by Sound::play only.
  class Passkey {
    friend class Sound;
    Passkey() = default;
  };
  SoundChannel(Passkey, const SoundTransform& transform);
  ~SoundChannel() override;

  // Milliseconds into the sound; 0 once stopped or ended.
  double position() const;
  // Moves a playing sound to that point of its current repeat; nothing once stopped.
  void setPosition(double milliseconds);

  // A copy of the channel's transform; setting one copies it and applies it at once.
  std::shared_ptr<SoundTransform> soundTransform() const;
  void setSoundTransform(const std::shared_ptr<SoundTransform>& transform);

  void stop();
  // Whether the sound still plays: false once stopped or ended.
  bool playing() const;

 private:
  friend class Sound;
  void completed();

  lime::media::AudioMixer::VoiceId voice_ = 0;
  SoundTransform transform_;
};

}  // namespace openfl::media
