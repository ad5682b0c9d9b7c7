#pragma once
// A sound the media kit can play: decoded samples (an asset of type "SOUND"), an Ogg
// Vorbis stream decoded as it plays ("MUSIC"), or nothing at all (a sound made
// without a source, which plays no channel).

#include <memory>

#include "lime/media/AudioBuffer.h"

namespace openfl::media {

class SoundChannel;
class SoundTransform;

class Sound {
 public:
  // A sound without data.
  Sound() = default;
  explicit Sound(std::shared_ptr<lime::media::AudioBuffer> buffer);

  // Null for a null buffer.
  static std::shared_ptr<Sound> fromAudioBuffer(std::shared_ptr<lime::media::AudioBuffer> buffer);

  const std::shared_ptr<lime::media::AudioBuffer>& buffer() const { return buffer_; }

  // In milliseconds; 0 without data.
  double length() const;

  // Plays from startTime (ms) `loops` times in a row (0 and 1: once; later plays
  // start at the beginning), with a copy of the transform (none: volume 1, pan 0).
  // Null when the sound has no data or the mixer already plays 32 sounds; a start
  // past the end plays nothing in the first play.
  std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0,
                                     const std::shared_ptr<SoundTransform>& transform = nullptr) const;

 private:
  std::shared_ptr<lime::media::AudioBuffer> buffer_;
};

}  // namespace openfl::media
