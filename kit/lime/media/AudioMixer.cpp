#include "lime/media/AudioMixer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lime/_internal/backend/AudioBackend.h"
#include "lime/app/Application.h"
#include "lime/app/EventLoop.h"
#include "lime/media/VorbisStream.h"

namespace lime::media {
namespace {

// Source frames decoded per refill: small, so music never sits decoded in memory.
constexpr std::size_t kBlockFrames = 2048;
// A change of volume or pan glides over this many output frames instead of jumping,
// which would click.
constexpr int kRampFrames = 64;
// Damaged pages skipped in a row before a streamed play gives up.
constexpr int kMaxDamagedReads = 16;

double clampUnit(double value, double low) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, low, 1.0);
}

// Left and right weights of each channel of a Vorbis layout, scaled so that a full
// signal on every channel stays within range.
std::vector<std::array<float, 2>> downmixWeights(int channels) {
  // Vorbis channel orders: L front left, R front right, C centre, E low frequency.
  static const char* const kLayouts[] = {"", "C", "LR", "LCR", "LRLR", "LCRLR", "LCRLRE", "LCRLRCE", "LCRLRLRE"};
  const char* layout = kLayouts[channels];
  std::vector<std::array<float, 2>> weights;
  float left = 0, right = 0;
  for (const char* c = layout; *c; ++c) {
    std::array<float, 2> w{0, 0};
    if (*c == 'L') w = {1, 0};
    if (*c == 'R') w = {0, 1};
    if (*c == 'C') w = channels == 1 ? std::array<float, 2>{1, 1} : std::array<float, 2>{0.7071f, 0.7071f};
    left += w[0];
    right += w[1];
    weights.push_back(w);
  }
  const float scale = 1.0f / std::max({left, right, 1.0f});
  for (auto& w : weights) w = {w[0] * scale, w[1] * scale};
  return weights;
}

}  // namespace

struct AudioMixer::Voice {
  VoiceId id = 0;
  std::shared_ptr<const AudioBuffer> buffer;
  std::unique_ptr<VorbisStream> stream;  // for a streamed buffer
  std::vector<std::array<float, 2>> weights;
  double step = 1;  // source frames per output frame

  // Source frames waiting to play, already in stereo.
  std::vector<float> block;
  std::size_t blockRead = 0;  // frames of the block taken
  std::size_t blockFrames = 0;
  std::size_t readFrame = 0;       // source frame the next refill starts at
  std::size_t framesThisPlay = 0;  // frames the current play has yielded
  int playsLeft = 0;               // plays after the current one
  std::vector<std::int16_t> scratch;

  // Linear interpolation between frame a and frame b at fraction `frac`.
  float a[2] = {0, 0};
  float b[2] = {0, 0};
  std::size_t aIndex = 0, bIndex = 0;  // their frame numbers within their play
  double frac = 0;
  bool sourceDone = false;  // b is past the last frame
  bool finished = false;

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

  // Decodes the next block of the current play; false at its end.
  bool decodeBlock() {
    const std::size_t channels = std::size_t(buffer->channels);
    const std::int16_t* samples = nullptr;
    std::size_t got = 0;
    if (stream) {
      scratch.resize(kBlockFrames * channels);
      // The decoder resumes after a damaged page; damage that goes on ends the play.
      long read = -1;
      for (int attempt = 0; attempt < kMaxDamagedReads && read < 0; ++attempt) {
        read = stream->read(scratch.data(), kBlockFrames);
      }
      if (read > 0) got = std::size_t(read);
      samples = scratch.data();
    } else {
      const std::size_t total = buffer->frames();
      if (readFrame < total) got = std::min(kBlockFrames, total - readFrame);
      samples = buffer->data.data() + readFrame * channels;
    }
    if (got == 0) return false;
    block.resize(got * 2);
    for (std::size_t f = 0; f < got; ++f) {
      float left = 0, right = 0;
      for (std::size_t c = 0; c < channels; ++c) {
        const float s = float(samples[f * channels + c]) / 32768.0f;
        left += s * weights[c][0];
        right += s * weights[c][1];
      }
      block[f * 2] = left;
      block[f * 2 + 1] = right;
    }
    readFrame += got;
    framesThisPlay += got;
    blockRead = 0;
    blockFrames = got;
    return true;
  }

  bool rewind() {
    readFrame = 0;
    framesThisPlay = 0;
    return !stream || stream->seek(0);
  }

  // The next source frame into out; false once the last play has ended.
  bool nextFrame(float out[2], std::size_t& index) {
    while (blockRead == blockFrames) {
      if (decodeBlock()) break;
      // A play that yielded nothing would yield nothing again: stop rather than spin.
      if (playsLeft <= 0 || framesThisPlay == 0) return false;
      --playsLeft;
      if (!rewind()) return false;
    }
    index = readFrame - blockFrames + blockRead;
    out[0] = block[blockRead * 2];
    out[1] = block[blockRead * 2 + 1];
    ++blockRead;
    return true;
  }

  void seekTo(double milliseconds) {
    const std::size_t total = buffer->frames();
    if (total == 0) return;
    const double wanted = std::isfinite(milliseconds) ? std::max(0.0, milliseconds) : 0.0;
    const auto frame = std::size_t(std::min(std::floor(wanted * buffer->sampleRate / 1000.0), double(total - 1)));
    if (stream && !stream->seek(frame)) return;
    readFrame = frame;
    framesThisPlay = 0;
    blockRead = blockFrames = 0;
    sourceDone = !nextFrame(b, bIndex);
    aIndex = bIndex;
    frac = 1.0;
  }

  // Adds `frames` output frames into out; marks the voice finished at its end.
  void mixInto(float* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
      while (frac >= 1.0) {
        frac -= 1.0;
        if (sourceDone) {
          finished = true;
          return;
        }
        a[0] = b[0];
        a[1] = b[1];
        aIndex = bIndex;
        if (!nextFrame(b, bIndex)) {
          sourceDone = true;
          b[0] = b[1] = 0;  // the tail fades to silence over the last step
        }
      }
      const float t = float(frac);
      const float left = a[0] + (b[0] - a[0]) * t;
      const float right = a[1] + (b[1] - a[1]) * t;
      if (rampLeft > 0) {
        gain[0] += gainStep[0];
        gain[1] += gainStep[1];
        if (--rampLeft == 0) {
          float target[2];
          targetGains(volume, pan, target);
          gain[0] = target[0];
          gain[1] = target[1];
        }
      }
      out[i * 2] += left * gain[0];
      out[i * 2 + 1] += right * gain[1];
      frac += step;
    }
  }
};

AudioMixer& AudioMixer::instance() {
  // Never destroyed: a device thread may still mix while static objects go.
  static AudioMixer* mixer = new AudioMixer();
  return *mixer;
}

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer() { setBackend(nullptr); }

AudioMixer::VoiceId AudioMixer::play(PlayRequest request) {
  const auto& buffer = request.buffer;
  if (!buffer || buffer->channels < 1 || buffer->channels > AudioBuffer::kMaxChannels || buffer->sampleRate < 1) {
    return 0;
  }
  if (!buffer->isStreamed() && buffer->frames() == 0) return 0;
  ensureBackend();

  auto voice = std::make_unique<Voice>();
  voice->buffer = buffer;
  voice->weights = downmixWeights(buffer->channels);
  double startMs = std::isfinite(request.startMs) ? std::max(0.0, request.startMs) : 0.0;
  const double startFrame = std::floor(startMs * buffer->sampleRate / 1000.0);
  if (buffer->isStreamed()) {
    voice->stream = VorbisStream::open(buffer->stream, AudioBuffer::kMaxChannels);
    if (!voice->stream || voice->stream->channels() != buffer->channels) return 0;
    if (startFrame > 0 && (startFrame >= double(buffer->frames()) || !voice->stream->seek(std::size_t(startFrame)))) {
      return 0;
    }
  } else if (startFrame >= double(buffer->frames())) {
    return 0;
  }
  voice->readFrame = std::size_t(startFrame);
  voice->playsLeft = std::max(request.plays, 1) - 1;
  voice->setTransform(request.volume, request.pan, true);
  voice->onComplete = std::move(request.onComplete);
  if (auto* loop = app::EventLoop::current()) voice->mailbox = loop->mailbox();

  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) return 0;
  voice->step = double(buffer->sampleRate) / double(sampleRate_);
  // Prime the interpolation: a holds the first frame once the first step is taken.
  if (!voice->nextFrame(voice->b, voice->bIndex)) return 0;  // nothing decodes
  voice->aIndex = voice->bIndex;
  voice->frac = 1.0;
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
    if (v->id == id) return double(v->aIndex) * 1000.0 / double(v->buffer->sampleRate);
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
  std::vector<std::unique_ptr<Voice>> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto& voice : voices_) {
      voice->mixInto(out, frames);
      if (voice->finished) ended.push_back(std::move(voice));
    }
    std::erase(voices_, nullptr);
  }
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  for (auto& voice : ended) {
    // Completion belongs to the loop that started the sound; without one nobody listens.
    if (voice->onComplete && voice->mailbox) voice->mailbox->post(std::move(voice->onComplete));
  }
}

void AudioMixer::setBackend(std::shared_ptr<_internal::backend::AudioBackend> backend) {
  std::shared_ptr<_internal::backend::AudioBackend> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(backend_);
  }
  // Stopped outside the lock: the device thread may be waiting for it to mix.
  if (old) old->stop();
  stopAll();
  if (!backend) return;
  {
    std::lock_guard lock(mutex_);
    sampleRate_ = backend->sampleRate();
    backend_ = backend;
  }
  backend->start(*this);
}

std::shared_ptr<_internal::backend::AudioBackend> AudioMixer::backend() const {
  std::lock_guard lock(mutex_);
  return backend_;
}

int AudioMixer::sampleRate() const {
  std::lock_guard lock(mutex_);
  return sampleRate_;
}

void AudioMixer::ensureBackend() {
  if (backend()) return;
  setBackend(_internal::backend::makeAudioBackend());
}

void AudioMixer::hookClock() {
  // Called with the lock held. A backend that plays by the kit's clock is moved on
  // once a frame by the running application.
  if (!backend_ || !backend_->followsClock()) return;
  app::Application* application = app::Application::current();
  if (application == nullptr || application == hookedApplication_) return;
  hookedApplication_ = application;
  application->onUpdate.add([this](int) { update(); });
}

void AudioMixer::update() {
  auto current = backend();
  if (!current || !current->followsClock()) return;
  auto* loop = app::EventLoop::current();
  if (loop == nullptr) return;
  current->update(loop->clock().now());
}

}  // namespace lime::media
