#pragma once
// A sound the media kit can play, over a decoded lime audio buffer.

#include <memory>

#include "lime/media/AudioBuffer.h"

namespace openfl::media {

class Sound {
 public:
  explicit Sound(std::shared_ptr<lime::media::AudioBuffer> buffer);

  // Null for a null buffer.
  static std::shared_ptr<Sound> fromAudioBuffer(std::shared_ptr<lime::media::AudioBuffer> buffer);

  const std::shared_ptr<lime::media::AudioBuffer>& buffer() const { return buffer_; }

 private:
  std::shared_ptr<lime::media::AudioBuffer> buffer_;
};

}  // namespace openfl::media
