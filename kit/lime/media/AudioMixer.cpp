#include "lime/media/AudioMixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "lime/_internal/backend/AudioBackend.h"
#include "lime/app/Application.h"
#include "lime/app/EventLoop.h"
#include "lime/media/VorbisStream.h"

namespace lime::media {
namespace {

// Source frames decoded per refill: small, so music never sits decoded in memory.
constexpr std::size_t kBlockFrames = 2048;
// Output frames resampled at a time before they are scaled and summed.
constexpr std::size_t kChunkFrames = 256;
// A change of volume or pan glides over this many output frames instead of jumping,
// which would click.
constexpr int kRampFrames = 64;
// Damaged pages skipped in a row before a streamed play gives up.
constexpr int kMaxDamagedReads = 16;
// Where a stream skips damage, what follows fades in from the last frame before it
// over this many frames, so the skip does not click.
constexpr int kMendFrames = 64;
// More frames than one Vorbis packet decodes to.
constexpr std::size_t kWholePacket = std::size_t(1) << 16;

// Playing positions are fixed point, 32 bits of fraction: a step stays exact over
// any length, and the frames a block serves are counted without rounding.
constexpr int kFractionBits = 32;
constexpr std::uint64_t kUnitStep = std::uint64_t(1) << kFractionBits;
constexpr std::uint64_t kFractionMask = kUnitStep - 1;
constexpr float kFractionScale = 1.0f / float(kUnitStep);

constexpr float kSampleScale = 1.0f / 32768.0f;

double clampUnit(double value, double low) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, low, 1.0);
}

// Left and right weights of each channel of a Vorbis layout, scaled so that a full
// signal on every channel stays within range. One channel goes to both sides as it
// is, and two as left and right.
using Weights = std::array<std::array<float, 2>, AudioBuffer::kMaxChannels>;
Weights downmixWeights(int channels) {
  // Vorbis channel orders: L front left, R front right, C centre, E low frequency.
  static const char* const kLayouts[] = {"", "C", "LR", "LCR", "LRLR", "LCRLR", "LCRLRE", "LCRLRCE", "LCRLRLRE"};
  Weights weights{};
  float left = 0, right = 0;
  for (int c = 0; c < channels; ++c) {
    std::array<float, 2> w{0, 0};
    switch (kLayouts[channels][c]) {
      case 'L':
        w = {1, 0};
        break;
      case 'R':
        w = {0, 1};
        break;
      case 'C':
        w = channels == 1 ? std::array<float, 2>{1, 1} : std::array<float, 2>{0.7071f, 0.7071f};
        break;
      default:
        break;
    }
    left += w[0];
    right += w[1];
    weights[std::size_t(c)] = w;
  }
  const float scale = 1.0f / std::max({left, right, 1.0f});
  for (auto& w : weights) w = {w[0] * scale, w[1] * scale};
  return weights;
}

// Interleaved 16-bit frames into stereo floats.
void toStereo(const std::int16_t* in, std::size_t frames, int channels, const Weights& weights, float* out) {
  if (channels == 1) {
    for (std::size_t f = 0; f < frames; ++f) out[f * 2] = out[f * 2 + 1] = float(in[f]) * kSampleScale;
  } else if (channels == 2) {
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = float(in[i]) * kSampleScale;
  } else {
    const auto n = std::size_t(channels);
    for (std::size_t f = 0; f < frames; ++f) {
      float left = 0, right = 0;
      for (std::size_t c = 0; c < n; ++c) {
        const float v = float(in[f * n + c]) * kSampleScale;
        left += v * weights[c][0];
        right += v * weights[c][1];
      }
      out[f * 2] = left;
      out[f * 2 + 1] = right;
    }
  }
}

// One float array per channel, as the decoder leaves them, into stereo floats.
void toStereo(float* const* in, std::size_t frames, int channels, const Weights& weights, float* out) {
  if (channels == 1) {
    const float* mono = in[0];
    for (std::size_t f = 0; f < frames; ++f) out[f * 2] = out[f * 2 + 1] = mono[f];
  } else if (channels == 2) {
    const float* left = in[0];
    const float* right = in[1];
    for (std::size_t f = 0; f < frames; ++f) {
      out[f * 2] = left[f];
      out[f * 2 + 1] = right[f];
    }
  } else {
    std::fill(out, out + frames * 2, 0.0f);
    for (std::size_t c = 0; c < std::size_t(channels); ++c) {
      const float* channel = in[c];
      const float wl = weights[c][0], wr = weights[c][1];
      for (std::size_t f = 0; f < frames; ++f) {
        out[f * 2] += channel[f] * wl;
        out[f * 2 + 1] += channel[f] * wr;
      }
    }
  }
}

}  // namespace

// One playing sound. Its source frames are converted to stereo a block at a time
// into `window`; each mix resamples from the window a chunk at a time and adds the
// chunk to the output with one multiply-add per sample.
struct AudioMixer::Voice {
  static constexpr std::uint64_t kNotMixed = std::numeric_limits<std::uint64_t>::max();

  VoiceId id = 0;
  std::uint64_t firstFrame = kNotMixed;  // the output frame it was first mixed into
  std::shared_ptr<const AudioBuffer> buffer;
  std::unique_ptr<VorbisStream> stream;  // for a streamed buffer
  int channels = 1;
  Weights weights{};
  std::uint64_t step = kUnitStep;  // source frames per output frame

  // Stereo source frames: frame 0 is the last frame of the block before, which
  // interpolation runs from; frames 1..count are the block. Allocated once.
  std::vector<float> window = std::vector<float>((kBlockFrames + 1) * 2, 0.0f);
  std::size_t count = 0;
  std::uint64_t position = kUnitStep;  // into the window
  std::size_t carriedFrame = 0;        // frame 0's number within its play
  std::size_t blockStart = 0;          // frame 1's number within its play
  std::size_t readFrame = 0;           // the play's frame the next block starts at
  std::size_t framesThisPlay = 0;      // frames the current play has yielded
  int playsLeft = 0;                   // plays after the current one
  bool sourceDone = false;             // the window holds the silent tail
  bool finished = false;

  // The fade over damage a stream skipped.
  int mendLeft = 0;
  float mendFrom[2] = {0, 0};

  std::vector<float> chunk = std::vector<float>(kChunkFrames * 2);  // resampled frames

  double volume = 1, pan = 0;
  float gain[2] = {1, 1};
  float gainStep[2] = {0, 0};
  int rampLeft = 0;

  std::function<void()> onComplete;
  std::shared_ptr<app::EventLoop::Mailbox> mailbox;

  static void targetGains(double volume, double pan, float out[2]) {
    out[0] = float(volume * std::min(1.0, 1.0 - pan));
    out[1] = float(volume * std::min(1.0, 1.0 + pan));
  }

  void setTransform(double newVolume, double newPan, bool atOnce) {
    volume = clampUnit(newVolume, 0);
    pan = clampUnit(newPan, -1);
    float target[2];
    targetGains(volume, pan, target);
    if (atOnce) {
      gain[0] = target[0];
      gain[1] = target[1];
      rampLeft = 0;
      return;
    }
    for (int c = 0; c < 2; ++c) gainStep[c] = (target[c] - gain[c]) / kRampFrames;
    rampLeft = kRampFrames;
  }

  // Fades the frames that follow skipped damage in from the frame heard before it.
  void mend(float* frames, std::size_t n) {
    for (std::size_t f = 0; f < n && mendLeft > 0; ++f, --mendLeft) {
      const float held = float(mendLeft) / float(kMendFrames + 1);
      frames[f * 2] += (mendFrom[0] - frames[f * 2]) * held;
      frames[f * 2 + 1] += (mendFrom[1] - frames[f * 2 + 1]) * held;
    }
  }

  // Decodes the next block of the current play into out as stereo; 0 at its end.
  std::size_t decode(float* out) {
    blockStart = readFrame;
    std::size_t got = 0;
    if (stream) {
      int damaged = 0;
      bool afterDamage = false;
      while (got < kBlockFrames) {
        float** planes = nullptr;
        // Right after damage, one whole packet is read: it is dropped.
        const long read = stream->readFloat(planes, afterDamage ? kWholePacket : kBlockFrames - got);
        if (read == 0) break;
        if (read < 0) {
          // The decoder resumes after a damaged page; damage that goes on ends the play.
          if (++damaged == kMaxDamagedReads) break;
          afterDamage = true;
          const float* last = out - 2 + got * 2;  // the window's carried frame when got is 0
          mendFrom[0] = last[0];
          mendFrom[1] = last[1];
          mendLeft = kMendFrames;
          continue;
        }
        damaged = 0;
        if (afterDamage) {
          // The first packet after a gap is overlapped with the last one before it,
          // which does not belong to it: up to twice as loud.
          afterDamage = false;
          continue;
        }
        toStereo(planes, std::size_t(read), channels, weights, out + got * 2);
        mend(out + got * 2, std::size_t(read));
        got += std::size_t(read);
      }
    } else {
      const std::size_t total = buffer->frames();
      if (readFrame < total) got = std::min(kBlockFrames, total - readFrame);
      toStereo(buffer->data.data() + readFrame * std::size_t(channels), got, channels, weights, out);
    }
    readFrame += got;
    framesThisPlay += got;
    return got;
  }

  bool rewind() {
    readFrame = 0;
    framesThisPlay = 0;
    return !stream || stream->seek(0);
  }

  // Moves the window on to the next block, the next play's first at the end of one.
  // After the last play the window holds one silent frame that the last frame heard
  // fades into over one step.
  void refill() {
    window[0] = window[count * 2];
    window[1] = window[count * 2 + 1];
    if (count > 0) carriedFrame = blockStart + count - 1;
    position -= std::uint64_t(count) << kFractionBits;
    std::size_t got = decode(window.data() + 2);
    // A play that yielded nothing would yield nothing again: end rather than spin.
    while (got == 0 && playsLeft > 0 && framesThisPlay > 0 && rewind()) {
      --playsLeft;
      got = decode(window.data() + 2);
    }
    if (got == 0) {
      window[2] = window[3] = 0;
      got = 1;
      sourceDone = true;
    }
    count = got;
  }

  // Starts over at a frame of the current play, the stream already there: false
  // when nothing decodes from there.
  bool restartAt(std::size_t frame) {
    readFrame = carriedFrame = frame;
    framesThisPlay = 0;
    count = 0;
    position = kUnitStep;
    window[0] = window[1] = 0;
    mendLeft = 0;
    sourceDone = false;
    refill();
    return !sourceDone;
  }

  // Plays nothing more: the next mix ends the voice.
  void endAtOnce() {
    window[2] = window[3] = 0;
    count = 1;
    position = kUnitStep;
    sourceDone = true;
  }

  void seekTo(double milliseconds) {
    const std::size_t total = buffer->frames();
    if (total == 0) return;
    const double wanted = std::isfinite(milliseconds) ? std::max(0.0, milliseconds) : 0.0;
    const auto frame = std::size_t(std::min(std::floor(wanted * buffer->sampleRate / 1000.0), double(total - 1)));
    if (stream && !stream->seek(frame)) return;
    restartAt(frame);
  }

  // The frame playing now, within its play.
  std::size_t frameNow() const {
    const auto index = std::min(std::size_t(position >> kFractionBits), count);
    return index == 0 ? carriedFrame : blockStart + index - 1;
  }

  // Linear interpolation of n frames from the window, from `position` on.
  void resample(std::size_t n) {
    const float* w = window.data();
    float* out = chunk.data();
    std::uint64_t p = position;
    for (std::size_t k = 0; k < n; ++k, p += step) {
      const std::size_t i = std::size_t(p >> kFractionBits) * 2;
      const float t = float(p & kFractionMask) * kFractionScale;
      out[k * 2] = w[i] + (w[i + 2] - w[i]) * t;
      out[k * 2 + 1] = w[i + 1] + (w[i + 3] - w[i + 1]) * t;
    }
  }

  void addScaled(float* out, const float* in, std::size_t n) {
    std::size_t k = 0;
    if (rampLeft > 0) {
      const std::size_t ramp = std::min(n, std::size_t(rampLeft));
      for (; k < ramp; ++k) {
        gain[0] += gainStep[0];
        gain[1] += gainStep[1];
        out[k * 2] += in[k * 2] * gain[0];
        out[k * 2 + 1] += in[k * 2 + 1] * gain[1];
      }
      rampLeft -= int(ramp);
      if (rampLeft == 0) targetGains(volume, pan, gain);
    }
    const float left = gain[0], right = gain[1];
    if (left == 0 && right == 0) return;
    for (; k < n; ++k) {
      out[k * 2] += in[k * 2] * left;
      out[k * 2 + 1] += in[k * 2 + 1] * right;
    }
  }

  // Adds `frames` output frames into out; marks the voice finished at its end.
  void mixInto(float* out, std::size_t frames) {
    while (frames > 0) {
      const auto index = std::size_t(position >> kFractionBits);
      if (index >= count) {
        if (sourceDone) {
          finished = true;
          return;
        }
        refill();
        continue;
      }
      // The output frames whose position lies before the window's last frame, so
      // both frames they interpolate between are in it.
      const std::uint64_t room = (std::uint64_t(count) << kFractionBits) - position;
      std::size_t n = std::size_t(std::min<std::uint64_t>((room + step - 1) / step, frames));
      if (step == kUnitStep && (position & kFractionMask) == 0) {
        addScaled(out, window.data() + index * 2, n);
      } else {
        n = std::min(n, kChunkFrames);
        resample(n);
        addScaled(out, chunk.data(), n);
      }
      position += step * n;
      out += n * 2;
      frames -= n;
    }
  }
};

AudioMixer& AudioMixer::instance() {
  // Never destroyed: a device thread may still mix while static objects go.
  static AudioMixer* mixer = new AudioMixer();
  return *mixer;
}

AudioMixer::AudioMixer() { voices_.reserve(kMaxVoices); }

AudioMixer::~AudioMixer() { setBackend(nullptr); }

AudioMixer::VoiceId AudioMixer::play(PlayRequest request) {
  const auto& buffer = request.buffer;
  if (!buffer || buffer->channels < 1 || buffer->channels > AudioBuffer::kMaxChannels || buffer->sampleRate < 1) {
    return 0;
  }
  if (!buffer->isStreamed() && buffer->frames() == 0) return 0;
  // An output not opened early opens on the first play; it starts only once this voice
  // is in (or the play has failed): started at once it would queue a period of
  // silence ahead of the first sound, which then lagged behind every later one.
  struct StartOnLeaving {
    AudioMixer& mixer;
    std::shared_ptr<_internal::backend::AudioBackend> backend;
    ~StartOnLeaving() {
      if (backend) mixer.attach(std::move(backend));
    }
  } opening{*this, backend() ? nullptr : takeOpenedOutput()};
  if (playing() >= kMaxVoices) return 0;

  auto voice = std::make_unique<Voice>();
  voice->buffer = buffer;
  voice->channels = buffer->channels;
  voice->weights = downmixWeights(buffer->channels);
  const double startMs = std::isfinite(request.startMs) ? std::max(0.0, request.startMs) : 0.0;
  double startFrame = std::floor(startMs * buffer->sampleRate / 1000.0);
  voice->playsLeft = std::max(request.plays, 1) - 1;
  // A start at or past the end leaves the first play nothing: the next play starts
  // at the beginning, and without one the voice ends at once, with its completion.
  const bool pastTheEnd = startFrame > 0 && startFrame >= double(buffer->frames());
  const bool nothingToPlay = pastTheEnd && voice->playsLeft == 0;
  if (pastTheEnd && voice->playsLeft > 0) {
    --voice->playsLeft;
    startFrame = 0;
  }
  if (buffer->isStreamed()) {
    voice->stream = VorbisStream::open(buffer->stream, AudioBuffer::kMaxChannels);
    if (!voice->stream || voice->stream->channels() != buffer->channels) return 0;
    if (startFrame > 0 && !voice->stream->seek(std::uint64_t(startFrame))) return 0;
  }
  voice->setTransform(request.volume, request.pan, true);
  voice->onComplete = std::move(request.onComplete);
  if (auto* loop = app::EventLoop::current()) voice->mailbox = loop->mailbox();
  // The first block decodes before the voice is shared: a sound of which nothing
  // decodes gives no voice, and the device thread never waits for it.
  if (nothingToPlay) {
    voice->endAtOnce();
  } else if (!voice->restartAt(std::size_t(startFrame))) {
    return 0;
  }

  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) return 0;
  const int rate = opening.backend ? opening.backend->sampleRate() : sampleRate_;
  voice->step = std::uint64_t(std::llround(std::ldexp(double(buffer->sampleRate) / double(rate), kFractionBits)));
  voice->id = ++lastId_;
  voices_.push_back(std::move(voice));
  hookClock();
  return lastId_;
}

void AudioMixer::stop(VoiceId id) {
  std::unique_ptr<Voice> gone;  // freed outside the lock
  std::lock_guard lock(mutex_);
  auto at = std::find_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v->id == id; });
  if (at == voices_.end()) return;
  gone = std::move(*at);
  voices_.erase(at);
}

void AudioMixer::stopAll() {
  std::vector<std::unique_ptr<Voice>> gone;
  std::lock_guard lock(mutex_);
  gone.swap(voices_);
}

bool AudioMixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const auto& v) { return v->id == id; });
}

double AudioMixer::position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_) {
    if (v->id == id) return double(v->frameNow()) * 1000.0 / double(v->buffer->sampleRate);
  }
  return 0;
}

void AudioMixer::setTransform(VoiceId id, double volume, double pan) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) {
    if (v->id == id) v->setTransform(volume, pan, false);
  }
}

void AudioMixer::seek(VoiceId id, double milliseconds) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) {
    if (v->id == id) v->seekTo(milliseconds);
  }
}

std::size_t AudioMixer::playing() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::mix(float* out, std::size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  // Ended voices are let go outside the lock; a fixed array, so a period allocates
  // nothing.
  std::array<std::unique_ptr<Voice>, kMaxVoices> ended;
  std::size_t endedCount = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& voice : voices_) {
      if (voice->firstFrame == Voice::kNotMixed) voice->firstFrame = framesMixed_;
      voice->mixInto(out, frames);
      if (voice->finished) ended[endedCount++] = std::move(voice);
    }
    if (endedCount > 0) std::erase(voices_, nullptr);
    framesMixed_ += frames;
  }
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  for (std::size_t i = 0; i < endedCount; ++i) {
    // Completion belongs to the loop that started the sound; without one nobody listens.
    auto& voice = ended[i];
    if (voice->onComplete && voice->mailbox) voice->mailbox->post(std::move(voice->onComplete));
  }
}

std::optional<std::uint64_t> AudioMixer::startFrame(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (const auto& v : voices_) {
    if (v->id == id && v->firstFrame != Voice::kNotMixed) return v->firstFrame;
  }
  return std::nullopt;
}

void AudioMixer::prepareOutput() {
  if (backend() || opener_.joinable()) return;
  // The environment the backends read is set here, on the loop thread, while the
  // worker below reads it.
  _internal::backend::prepareAudioBackends();
  opener_ = std::thread([this] {
    auto opened = _internal::backend::makeAudioBackend();
    std::lock_guard lock(mutex_);
    opened_ = std::move(opened);
  });
  // A process that ends through exit() waits for an open under way rather than
  // pulling the audio library from under it.
  static const bool joinsAtExit = [] {
    std::atexit([] { instance().dropOpenedOutput(); });
    return true;
  }();
  (void)joinsAtExit;
}

std::shared_ptr<_internal::backend::AudioBackend> AudioMixer::takeOpenedOutput() {
  if (!opener_.joinable()) return _internal::backend::makeAudioBackend();
  opener_.join();
  std::lock_guard lock(mutex_);
  return std::move(opened_);
}

void AudioMixer::dropOpenedOutput() {
  if (opener_.joinable()) opener_.join();
  std::shared_ptr<_internal::backend::AudioBackend> gone;  // closed outside the lock
  std::lock_guard lock(mutex_);
  gone.swap(opened_);
}

void AudioMixer::setBackend(std::shared_ptr<_internal::backend::AudioBackend> backend) {
  dropOpenedOutput();
  std::shared_ptr<_internal::backend::AudioBackend> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(backend_);
  }
  // Stopped outside the lock: the device thread may be waiting for it to mix.
  if (old) old->stop();
  stopAll();
  if (!backend || !backend->followsClock()) {
    std::lock_guard lock(mutex_);
    unhookClock();
  }
  if (!backend) return;
  attach(std::move(backend));
}

void AudioMixer::attach(std::shared_ptr<_internal::backend::AudioBackend> backend) {
  {
    std::lock_guard lock(mutex_);
    sampleRate_ = backend->sampleRate();
    backend_ = backend;
    framesMixed_ = 0;
  }
  backend->start(*this);
  std::lock_guard lock(mutex_);
  if (!voices_.empty()) hookClock();
}

std::shared_ptr<_internal::backend::AudioBackend> AudioMixer::backend() const {
  std::lock_guard lock(mutex_);
  return backend_;
}

int AudioMixer::sampleRate() const {
  std::lock_guard lock(mutex_);
  return sampleRate_;
}

void AudioMixer::hookClock() {
  // Called with the lock held, on the loop thread. A backend that plays by the kit's
  // clock is moved on once a frame by the running application.
  if (!backend_ || !backend_->followsClock()) return;
  app::Application* application = app::Application::current();
  if (application == nullptr) return;
  if (clockHook_.application == application && !clockHook_.alive.expired()) return;
  unhookClock();
  auto alive = std::make_shared<char>();
  clockHook_.alive = alive;
  clockHook_.application = application;
  clockHook_.handle = application->onUpdate.add([this, alive](int) { update(); });
}

void AudioMixer::unhookClock() {
  // Called with the lock held. The token lives while the application keeps the listener: alive, the
  // application is too, and the listener is taken off.
  if (!clockHook_.alive.expired()) clockHook_.application->onUpdate.remove(clockHook_.handle);
  clockHook_ = {};
}

void AudioMixer::update() {
  auto current = backend();
  if (!current || !current->followsClock()) return;
  auto* loop = app::EventLoop::current();
  if (loop == nullptr) return;
  current->update(loop->clock().now());
}

}  // namespace lime::media
