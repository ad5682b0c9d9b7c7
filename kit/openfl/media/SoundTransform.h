#pragma once
// The loudness and balance of a playing sound: volume 0..1, pan -1 (left) .. 1
// (right). Values outside those ranges, or NaN, are stored as given; the mixer
// reads them clamped, NaN as 0.

namespace openfl::media {

class SoundTransform {
 public:
  explicit SoundTransform(double volume = 1, double pan = 0) : volume(volume), pan(pan) {}

  double volume;
  double pan;
};

}  // namespace openfl::media
