/*
 * Feeds an AL source from the mixer in blocks of kBlockFrames stereo floats: fill queues newly
 * mixed buffers until enough frames wait, recycle takes played buffers back into a free list, and
 * the counts of queued and played buffers give the waiting and played frames. Each public call
 * makes the context current first.
 */
#include "lime/_internal/backend/openal/OpenALOutput.h"

#include <AL/alext.h>

#include <algorithm>

#include "lime/media/AudioMixer.h"

namespace lime::_internal::backend::openal {

OpenALOutput::OpenALOutput(ALCdevice* device, const ALCint* attributes) : device_(device), block_(kBlockFrames * 2) {
  if (device_ == nullptr) return;
  context_ = alcCreateContext(device_, attributes);
  if (context_ == nullptr || !alcMakeContextCurrent(context_)) return;
  // Clears any earlier error so the check below sees only alGenSources.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return;
  // The mix is already stereo: its channels go straight to the speakers, unpanned.
  if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  source_ = source;
}

OpenALOutput::~OpenALOutput() {
  if (context_ != nullptr) {
    alcMakeContextCurrent(context_);
    if (source_ != 0) {
      alSourceStop(source_);
      // Detaching the queued buffers lets all_ be deleted whole, queued or free.
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
    }
    if (!all_.empty()) alDeleteBuffers(ALsizei(all_.size()), all_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_ != nullptr) alcCloseDevice(device_);
}

void OpenALOutput::recycle() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    free_.push_back(buffer);
    --queuedBuffers_;
    ++buffersPlayed_;
  }
}

std::size_t OpenALOutput::framesWaiting() {
  if (!ready()) return 0;
  alcMakeContextCurrent(context_);
  recycle();
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  const std::size_t queued = queuedBuffers_ * kBlockFrames;
  // With 3 queued buffers and the source 40 frames into the first, 3 * kBlockFrames - 40 frames
  // wait; the comparison keeps the result from underflowing.
  return queued > std::size_t(offset) ? queued - std::size_t(offset) : 0;
}

std::uint64_t OpenALOutput::framesPlayed() {
  if (!ready()) return 0;
  alcMakeContextCurrent(context_);
  recycle();
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // Whole blocks already recycled plus the position in the current one.
  return buffersPlayed_ * kBlockFrames + std::uint64_t(std::max(offset, 0));
}

void OpenALOutput::fill(media::AudioMixer& mixer, std::size_t frames) {
  if (!ready()) return;
  alcMakeContextCurrent(context_);
  // A source that ran dry has stopped and counts every queued buffer as played, even
  // one queued since: the waiting frames are counted once, before queueing, or the
  // queue would never fill and the source never start again.
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) ++dryRuns_;  // only running dry stops it
  std::size_t waiting = framesWaiting();
  while (waiting < frames) {
    ALuint buffer = 0;
    if (!free_.empty()) {
      buffer = free_.back();
      free_.pop_back();
    } else {
      alGenBuffers(1, &buffer);
      // Returns before alSourcePlay, so a stopped source stays stopped until a later fill
      // succeeds.
      if (alGetError() != AL_NO_ERROR) return;
      all_.push_back(buffer);
    }
    mixer.mix(block_.data(), kBlockFrames);
    alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, block_.data(), ALsizei(block_.size() * sizeof(float)),
                 ALsizei(mixer.sampleRate()));
    alSourceQueueBuffers(source_, 1, &buffer);
    ++queuedBuffers_;
    // Only whole blocks are queued, so the loop may end up to one block less a frame past the
    // request.
    waiting += kBlockFrames;
  }
  // Starts the source the first time and restarts it after it ran dry.
  if (state != AL_PLAYING) alSourcePlay(source_);
}

}  // namespace lime::_internal::backend::openal
