/*
 * Wraps a shared audio buffer and starts it in the mixer singleton. play builds a channel holding
 * a copy of the transform, hands the mixer a request whose completion callback captures that
 * channel, then stores the voice id the mixer returns in the channel. A zero id means the mixer
 * refused, and no channel is returned.
 */
#include "openfl/media/Sound.h"

#include "lime/media/AudioMixer.h"
#include "openfl/media/SoundChannel.h"
#include "openfl/media/SoundTransform.h"
#include "runtime/Error.h"

namespace openfl::media {

Sound::Sound(std::shared_ptr<lime::media::AudioBuffer> buffer) : buffer_(std::move(buffer)) {
  if (!buffer_) throw runtime::Error("Sound needs an audio buffer");
}

std::shared_ptr<Sound> Sound::fromAudioBuffer(std::shared_ptr<lime::media::AudioBuffer> buffer) {
  if (!buffer) return nullptr;
  return std::make_shared<Sound>(std::move(buffer));
}

double Sound::length() const {
  if (!buffer_ || buffer_->sampleRate < 1) return 0;
  // Frames divided by frames per second, in milliseconds: 88200 frames at 44100 Hz give 2000 ms.
  // The sampleRate check above keeps this from dividing by zero.
  return double(buffer_->frames()) * 1000.0 / double(buffer_->sampleRate);
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops,
                                          const std::shared_ptr<SoundTransform>& transform) const {
  if (!buffer_) return nullptr;
  // A null transform plays at volume 1, pan 0; a copy is taken, so later changes to the caller's
  // transform do not reach this play.
  const SoundTransform settings = transform ? *transform : SoundTransform();
  auto channel = std::make_shared<SoundChannel>(SoundChannel::Passkey(), settings);
  lime::media::AudioMixer::PlayRequest request;
  request.buffer = buffer_;
  request.startMs = startTime;
  request.plays = loops;
  request.volume = settings.volume;
  request.pan = settings.pan;
  // The lambda holds its own shared pointer to the channel, which keeps the channel alive while
  // the request holds the callback.
  request.onComplete = [channel] { channel->completed(); };
  channel->voice_ = lime::media::AudioMixer::instance().play(std::move(request));
  // Returning null here drops the last pointer to the channel besides the one in the request.
  if (!channel->voice_) return nullptr;
  return channel;
}

}  // namespace openfl::media
