// The mixer against bare loops doing the least of its work, in the same run:
// - 32 decoded sounds mixed to stereo, against summing the same samples with one
//   gain each (no resampling, no pan, no glide);
// - streamed music played through the mixer, against decoding the same bytes with
//   bare vorbisfile calls;
// - the game's worst case, 16 streamed songs and 16 effects, against decoding the
//   same 16 streams with bare vorbisfile calls (the floor), as a share of one core;
// - what a song holds in memory streamed against decoded (counters);
// - the delay from a play to its first sample on the loopback output, and to its
//   first frame queued on the machine's device and taken into the device's buffer
//   (real time; run with a device, or with OpenAL Soft's wave writer:
//   ALSOFT_DRIVERS=wave and a user config naming a file), with the device's period;
// - the first sound after start-up, with the device opened by that play and opened
//   early as the application starts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ogg/ogg.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "lime/_internal/backend/AudioBackend.h"
#include "lime/_internal/backend/null/NullAudioBackend.h"
#include "lime/_internal/backend/openal/LoopbackAudioBackend.h"
#include "lime/_internal/backend/openal/OpenALAudioBackend.h"
#include "lime/_internal/backend/openal/PeriodConfigFile.h"
#include "lime/media/AudioBuffer.h"
#include "lime/media/AudioMixer.h"
#include "support/MediaFixtures.h"

namespace {

constexpr std::size_t kBlock = 1024;
constexpr int kRate = 44100;

// Two seconds of a stereo tone at a rate.
std::shared_ptr<lime::media::AudioBuffer> decodedSound(int rate = kRate) {
  auto b = std::make_shared<lime::media::AudioBuffer>();
  b->channels = 2;
  b->sampleRate = rate;
  b->data = testsupport::sineWave(std::size_t(rate) * 2, 2, rate, 440);
  return b;
}

// The null output mixes only when the kit's clock moves it, which no benchmark does:
// the benchmark pulls the mix itself, and no device thread mixes alongside.
void pullByHand(lime::media::AudioMixer& mixer) {
  mixer.setBackend(std::make_shared<lime::_internal::backend::null::NullAudioBackend>());
}

const std::shared_ptr<const lime::utils::Bytes>& musicBytes() {
  static auto bytes = std::make_shared<const lime::utils::Bytes>(
      testsupport::makeOggVorbis(testsupport::sineWave(kRate * 10, 2, kRate, 440), 2, kRate));
  return bytes;
}

// At the output rate (Arg 44100) or resampled (22050).
void BM_Mix32Sounds(benchmark::State& state) {
  lime::media::AudioMixer mixer;
  pullByHand(mixer);
  const auto sound = decodedSound(int(state.range(0)));
  for (int i = 0; i < 32; ++i) mixer.play({sound, 0, 1 << 30, 0.5, 0.25});
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
}
BENCHMARK(BM_Mix32Sounds)->Arg(44100)->Arg(22050);

void BM_Reference_Sum32Sounds(benchmark::State& state) {
  const auto sound = decodedSound();
  const auto& data = sound->data;
  const std::size_t frames = data.size() / 2;
  std::vector<float> out(kBlock * 2);
  std::size_t at = 0;
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int v = 0; v < 32; ++v) {
      for (std::size_t f = 0; f < kBlock; ++f) {
        const std::size_t s = ((at + f) % frames) * 2;
        out[f * 2] += float(data[s]) * (0.5f / 32768.0f);
        out[f * 2 + 1] += float(data[s + 1]) * (0.5f / 32768.0f);
      }
    }
    at = (at + kBlock) % frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
}
BENCHMARK(BM_Reference_Sum32Sounds);

void BM_StreamMusic(benchmark::State& state) {
  lime::media::AudioMixer mixer;
  pullByHand(mixer);
  auto music = lime::media::AudioBuffer::streamFromBytes(musicBytes());
  mixer.play({music, 0, 1 << 30});
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
}
BENCHMARK(BM_StreamMusic);

struct Memory {
  const std::uint8_t* data;
  std::size_t size, at = 0;
};

void BM_Reference_BareVorbisDecode(benchmark::State& state) {
  const auto& bytes = *musicBytes();
  Memory memory{bytes.data(), bytes.size()};
  const ov_callbacks callbacks{[](void* out, std::size_t size, std::size_t count, void* source) -> std::size_t {
                                 auto* m = static_cast<Memory*>(source);
                                 const std::size_t n = std::min(count * size, m->size - m->at) / (size ? size : 1);
                                 std::memcpy(out, m->data + m->at, n * size);
                                 m->at += n * size;
                                 return n;
                               },
                               nullptr, nullptr, nullptr};
  OggVorbis_File file;
  ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
  std::vector<std::int16_t> pcm(kBlock * 2);
  for (auto _ : state) {
    std::size_t got = 0;
    while (got < kBlock) {
      int link = 0;
      const long n =
          ov_read(&file, reinterpret_cast<char*>(pcm.data() + got * 2), int((kBlock - got) * 4), 0, 2, 1, &link);
      if (n <= 0) {
        // Start over: a non-seekable source reopens.
        ov_clear(&file);
        memory.at = 0;
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        continue;
      }
      got += std::size_t(n) / 4;
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  ov_clear(&file);
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
}
BENCHMARK(BM_Reference_BareVorbisDecode);

// Seconds of one core per second of sound, in percent: the counter's value is the
// sound's length / 100 and the rate is inverted.
benchmark::Counter coreShare(benchmark::State& state) {
  return benchmark::Counter(double(state.iterations()) * double(kBlock) / kRate / 100.0,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 16 streamed songs and 16 decoded effects at once: the most the mixer plays.
void BM_Mix16Streams16Effects(benchmark::State& state) {
  lime::media::AudioMixer mixer;
  pullByHand(mixer);
  for (int i = 0; i < 16; ++i) {
    // Spread over the song so the streams do not decode in step.
    mixer.play({lime::media::AudioBuffer::streamFromBytes(musicBytes()), i * 500.0, 1 << 30, 0.5, 0.0});
  }
  const auto effect = decodedSound();
  for (int i = 0; i < 16; ++i) mixer.play({effect, i * 100.0, 1 << 30, 0.5, 0.25});
  if (mixer.playing() != 32) state.SkipWithError("not all 32 sounds play");
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
  state.counters["core_pct"] = coreShare(state);
}
BENCHMARK(BM_Mix16Streams16Effects);

// The floor for the mix above: the same 16 streams decoded with bare vorbisfile
// calls, nothing resampled, scaled or summed.
void BM_Reference_Decode16Streams(benchmark::State& state) {
  const auto& bytes = *musicBytes();
  const ov_callbacks callbacks{[](void* out, std::size_t size, std::size_t count, void* source) -> std::size_t {
                                 auto* m = static_cast<Memory*>(source);
                                 const std::size_t n = std::min(count * size, m->size - m->at) / (size ? size : 1);
                                 std::memcpy(out, m->data + m->at, n * size);
                                 m->at += n * size;
                                 return n;
                               },
                               [](void* source, ogg_int64_t offset, int whence) -> int {
                                 auto* m = static_cast<Memory*>(source);
                                 const ogg_int64_t base = whence == SEEK_CUR   ? ogg_int64_t(m->at)
                                                          : whence == SEEK_END ? ogg_int64_t(m->size)
                                                                               : 0;
                                 if (base + offset < 0 || base + offset > ogg_int64_t(m->size)) return -1;
                                 m->at = std::size_t(base + offset);
                                 return 0;
                               },
                               nullptr, [](void* source) -> long { return long(static_cast<Memory*>(source)->at); }};
  std::vector<Memory> memories(16, Memory{bytes.data(), bytes.size()});
  std::vector<OggVorbis_File> files(16);
  for (int i = 0; i < 16; ++i) {
    ov_open_callbacks(&memories[std::size_t(i)], &files[std::size_t(i)], nullptr, 0, callbacks);
    ov_pcm_seek(&files[std::size_t(i)], ogg_int64_t(i) * kRate / 2);
  }
  std::vector<std::int16_t> pcm(kBlock * 2);
  for (auto _ : state) {
    for (auto& file : files) {
      std::size_t got = 0;
      while (got < kBlock) {
        int link = 0;
        const long n =
            ov_read(&file, reinterpret_cast<char*>(pcm.data() + got * 2), int((kBlock - got) * 4), 0, 2, 1, &link);
        if (n <= 0) {
          ov_pcm_seek(&file, 0);
          continue;
        }
        got += std::size_t(n) / 4;
      }
      benchmark::DoNotOptimize(pcm.data());
    }
  }
  for (auto& file : files) ov_clear(&file);
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
  state.counters["core_pct"] = coreShare(state);
}
BENCHMARK(BM_Reference_Decode16Streams);

// Frames from a play to its first sample on the loopback device, with the output
// already running (so what was queued before the play comes first).
void BM_PlayToFirstSample(benchmark::State& state) {
  auto& mixer = lime::media::AudioMixer::instance();
  std::shared_ptr<lime::_internal::backend::openal::LoopbackAudioBackend> backend =
      lime::_internal::backend::openal::LoopbackAudioBackend::open(kRate);
  if (!backend) {
    state.SkipWithError("no loopback device");
    return;
  }
  mixer.setBackend(backend);
  // A constant level: its very first frame is not zero, unlike a sine's.
  auto level = std::make_shared<lime::media::AudioBuffer>();
  level->channels = 1;
  level->sampleRate = kRate;
  level->data.assign(kRate, 8000);
  double worst = 0, total = 0;
  std::int64_t plays = 0;
  std::size_t offset = 0;
  for (auto _ : state) {
    // Render a varying stretch first, so the play lands anywhere within a block.
    backend->render(100 + offset);
    offset = (offset + 37) % 256;
    const auto voice = mixer.play({level});
    std::size_t first = 0;
    for (bool heard = false; !heard && first < std::size_t(kRate);) {
      const auto out = backend->render(16);
      for (std::size_t f = 0; f < 16 && !heard; ++f, ++first) heard = out[f * 2] != 0 || out[f * 2 + 1] != 0;
      if (heard) --first;
    }
    mixer.stop(voice);
    backend->render(2048);  // what the stopped sound left queued plays out
    const double ms = double(first) * 1000.0 / kRate;
    worst = std::max(worst, ms);
    total += ms;
    ++plays;
  }
  mixer.setBackend(nullptr);
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = plays ? total / double(plays) : 0;
}
BENCHMARK(BM_PlayToFirstSample)->Iterations(200);

// A second of a constant level: its very first frame is not zero, unlike a sine's.
std::shared_ptr<lime::media::AudioBuffer> levelSound() {
  auto level = std::make_shared<lime::media::AudioBuffer>();
  level->channels = 1;
  level->sampleRate = kRate;
  level->data.assign(kRate, 8000);
  return level;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// When a play's first frame was mixed into the device's queue and when the device
// took it into its own buffer, in real milliseconds from `start`; negative when it
// did not happen within a second.
struct Reached {
  double queue = -1, device = -1;
};
Reached waitForFirstFrame(lime::media::AudioMixer& mixer, lime::_internal::backend::openal::OpenALAudioBackend& device,
                          lime::media::AudioMixer::VoiceId voice, Clock::time_point start) {
  Reached reached;
  std::optional<std::uint64_t> first;
  while (msSince(start) < 1000) {
    if (!first) {
      first = mixer.startFrame(voice);
      if (first) reached.queue = msSince(start);
    }
    if (first && device.framesPlayed() > *first) {
      reached.device = msSince(start);
      break;
    }
    std::this_thread::yield();
  }
  return reached;
}

struct Delays {
  double worst = 0, total = 0;
  std::int64_t count = 0;
  void add(double ms) {
    worst = std::max(worst, ms);
    total += ms;
    ++count;
  }
  double mean() const { return count ? total / double(count) : 0; }
};

// Real milliseconds from a play to its first frame mixed into the queue of the
// machine's device, and to the device taking it into its buffer, each play at
// another point of the device's period; and the device's period as it reports it.
void BM_PlayToDevice(benchmark::State& state) {
  std::shared_ptr<lime::_internal::backend::openal::OpenALAudioBackend> device =
      lime::_internal::backend::openal::OpenALAudioBackend::open();
  if (!device) {
    state.SkipWithError("no audio device (try ALSOFT_DRIVERS=wave with a wave file configured)");
    return;
  }
  auto& mixer = lime::media::AudioMixer::instance();
  mixer.setBackend(device);
  const auto level = levelSound();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the device settles
  Delays queue, buffer;
  std::int64_t plays = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + (plays * 3137) % 10000));
    const auto start = Clock::now();
    const auto voice = mixer.play({level});
    const Reached reached = waitForFirstFrame(mixer, *device, voice, start);
    mixer.stop(voice);
    if (reached.device < 0) {
      state.SkipWithError("a play was never taken by the device");
      break;
    }
    queue.add(reached.queue);
    buffer.add(reached.device);
    ++plays;
  }
  mixer.setBackend(nullptr);
  state.counters["period_frames"] = double(device->periodFrames());
  state.counters["dry_runs"] = double(device->dryRuns());
  state.counters["queue_mean_ms"] = queue.mean();
  state.counters["queue_worst_ms"] = queue.worst;
  state.counters["device_mean_ms"] = buffer.mean();
  state.counters["device_worst_ms"] = buffer.worst;
}
BENCHMARK(BM_PlayToDevice)->Iterations(300)->UseRealTime();

// The first sound of a freshly started process (run one instance per process, by
// --benchmark_filter): real milliseconds from its play to the device taking its
// first frame. First arg 0: the device opens on that play; 1: the output was
// prepared as the application starts, and the play comes 300 ms later (a loading
// screen's worth). Second arg: threads kept busy meanwhile, as the kit's four
// loaders are while the movie loads.
void BM_FirstSoundAfterStart(benchmark::State& state) {
  const bool early = state.range(0) == 1;
  auto& mixer = lime::media::AudioMixer::instance();
  const auto level = levelSound();
  // Loading work meanwhile, as when the movie loads: Arg 1 busy threads.
  std::atomic<bool> busy{true};
  std::vector<std::thread> load;
  for (std::int64_t i = 0; i < state.range(1); ++i) {
    load.emplace_back([&busy] {
      volatile double sink = 0;
      while (busy.load(std::memory_order_relaxed)) sink = sink + 1;
    });
  }
  Delays first;
  for (auto _ : state) {
    mixer.setBackend(nullptr);
    if (early) mixer.prepareOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    const auto voice = mixer.play({level});
    auto device = std::dynamic_pointer_cast<lime::_internal::backend::openal::OpenALAudioBackend>(mixer.backend());
    if (!device) {
      state.SkipWithError("no audio device (try ALSOFT_DRIVERS=wave with a wave file configured)");
      break;
    }
    const Reached reached = waitForFirstFrame(mixer, *device, voice, start);
    if (reached.device < 0) {
      state.SkipWithError("the first play was never taken by the device");
      break;
    }
    first.add(reached.device);
  }
  busy = false;
  for (auto& each : load) each.join();
  mixer.setBackend(nullptr);
  state.counters["first_mean_ms"] = first.mean();
  state.counters["first_worst_ms"] = first.worst;
}
BENCHMARK(BM_FirstSoundAfterStart)->ArgsProduct({{0, 1}, {0, 4}})->Iterations(1)->UseRealTime();

// Bytes a song holds while it plays: decoded at once against kept encoded plus the
// blocks a playing stream decodes into. Both grow with the length, so the ratio holds
// for a ten-minute song too.
void BM_SongMemory(benchmark::State& state) {
  const auto decoded = lime::media::AudioBuffer::fromBytes(*musicBytes());
  const double decodedBytes = double(decoded->data.capacity() * sizeof(std::int16_t));
  // The encoded file, and the voice's block and chunk of stereo floats.
  const double streamedBytes = double(musicBytes()->size() + (2049 + 256) * 2 * sizeof(float));
  for (auto _ : state) benchmark::DoNotOptimize(decodedBytes);
  state.counters["decoded_kB"] = decodedBytes / 1e3;
  state.counters["streamed_kB"] = streamedBytes / 1e3;
  state.counters["ratio"] = decodedBytes / streamedBytes;
}
BENCHMARK(BM_SongMemory)->Iterations(1);

std::size_t heapInUse() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and mapped large ones
}

// What a ten-minute song holds on the heap while it streams: everything its voice
// allocates (decoder state, decoded blocks), measured mid-song after a seek, against
// the song's samples decoded at once.
void BM_TenMinuteSongStreamed(benchmark::State& state) {
  constexpr std::size_t kFrames = std::size_t(kRate) * 600;
  static const auto bytes = std::make_shared<const lime::utils::Bytes>(
      testsupport::makeOggVorbis(testsupport::sineWave(kFrames, 2, kRate, 440), 2, kRate, 0.0f));
  lime::media::AudioMixer mixer;
  pullByHand(mixer);
  std::vector<float> out(kBlock * 2);
  double held = 0;
  for (auto _ : state) {
    const std::size_t before = heapInUse();
    const auto song = lime::media::AudioBuffer::streamFromBytes(bytes);
    const auto voice = mixer.play({song});
    for (int i = 0; i < 200; ++i) mixer.mix(out.data(), kBlock);
    mixer.seek(voice, 300000);
    for (int i = 0; i < 200; ++i) mixer.mix(out.data(), kBlock);
    held = double(heapInUse() - before);
    if (!mixer.isPlaying(voice) || song->frames() != kFrames) state.SkipWithError("the song does not play");
    mixer.stop(voice);
  }
  state.counters["held_KiB"] = held / 1024;
  state.counters["decoded_KiB"] = double(kFrames * 2 * sizeof(std::int16_t)) / 1024;
  state.counters["encoded_KiB"] = double(bytes->size()) / 1024;
}
BENCHMARK(BM_TenMinuteSongStreamed)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // As the application does as it starts: before any device opens, so the period
  // the output asks for through OpenAL Soft's configuration is read.
  lime::_internal::backend::prepareAudioBackends();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A run that opened no device leaves no configuration of ours behind.
  lime::_internal::backend::openal::PeriodConfigFile::discard();
  return 0;
}
