/*
 * Holds one mixer voice id and forwards position, seek, transform and play-state calls to the
 * mixer singleton while that id is nonzero. stop() and the mixer's completion callback both clear
 * the id, so whichever runs first wins and a completion after stop() dispatches nothing.
 */
#include "openfl/media/SoundChannel.h"

#include "openfl/events/Event.h"

namespace openfl::media {

using lime::media::AudioMixer;

SoundChannel::SoundChannel(Passkey, const SoundTransform& transform) : transform_(transform) {}

SoundChannel::~SoundChannel() = default;

double SoundChannel::position() const { return voice_ ? AudioMixer::instance().position(voice_) : 0; }

void SoundChannel::setPosition(double milliseconds) {
  if (voice_) AudioMixer::instance().seek(voice_, milliseconds);
}

std::shared_ptr<SoundTransform> SoundChannel::soundTransform() const {
  return std::make_shared<SoundTransform>(transform_);
}

void SoundChannel::setSoundTransform(const std::shared_ptr<SoundTransform>& transform) {
  // A null transform resets to volume 1, pan 0. The copy is stored even with no voice, so
  // soundTransform() still returns it afterwards.
  transform_ = transform ? *transform : SoundTransform();
  if (voice_) AudioMixer::instance().setTransform(voice_, transform_.volume, transform_.pan);
}

bool SoundChannel::playing() const { return voice_ && AudioMixer::instance().isPlaying(voice_); }

void SoundChannel::stop() {
  if (!voice_) return;
  AudioMixer::instance().stop(voice_);
  // A zero id makes later position, seek and transform calls no-ops.
  voice_ = 0;
}

void SoundChannel::completed() {
  if (!voice_) return;  // stopped after the mixer had posted the end
  voice_ = 0;
  events::Event event(events::Event::SOUND_COMPLETE);
  dispatchEvent(event);
}

}  // namespace openfl::media
