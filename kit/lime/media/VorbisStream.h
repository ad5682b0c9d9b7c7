#pragma once
// An Ogg Vorbis stream decoded a piece at a time from bytes in memory, so music can
// play without sitting decoded in memory.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "lime/utils/Bytes.h"

namespace lime::media {

class VorbisStream {
 public:
  // Null when the bytes are not an Ogg Vorbis stream, or have no channels, more than
  // maxChannels, or no sample rate. `owner` (may be null) keeps the bytes alive.
  static std::unique_ptr<VorbisStream> open(const std::uint8_t* bytes, std::size_t size, utils::SharedBytes owner,
                                            int maxChannels);
  static std::unique_ptr<VorbisStream> open(utils::SharedBytes bytes, int maxChannels);
  ~VorbisStream();

  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // The length the stream declares (its last page's position); 0 when it declares none.
  std::uint64_t declaredFrames() const;

  // Decodes up to maxFrames frames of interleaved 16-bit samples. Returns the frames
  // written, 0 at the end, -1 when the stream is damaged there or a chained part
  // changes its channel count or rate.
  long read(std::int16_t* out, std::size_t maxFrames);
  // As read(), but leaves up to maxFrames frames as floats in the decoder, one array
  // per channel, valid until the next read or seek: nothing is converted or copied.
  long readFloat(float**& channels, std::size_t maxFrames);
  // Moves to a frame; false when the stream cannot seek there.
  bool seek(std::uint64_t frame);

 private:
  struct State;
  explicit VorbisStream(std::unique_ptr<State> state);
  // False when a new chained part has another channel count or rate.
  bool sameShape(int link);

  std::unique_ptr<State> state_;
  int channels_ = 0;
  int sampleRate_ = 0;
  int link_ = -1;
};

// True when the last intact page of the bytes ends the stream: a cut file does not.
bool endsWithEndOfStream(const std::uint8_t* data, std::size_t size);

}  // namespace lime::media
