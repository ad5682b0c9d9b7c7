// The mixer against bare loops doing the least of its work, in the same run:
// - 32 decoded sounds mixed to stereo, against summing the same samples with one
//   gain each (no resampling, no pan, no glide);
// - streamed music played through the mixer, against decoding the same bytes with
//   bare vorbisfile calls;
// - what a song holds in memory streamed against decoded (counters).
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lime/media/AudioBuffer.h"
#include "lime/media/AudioMixer.h"
#include "support/MediaFixtures.h"

namespace {

constexpr std::size_t kBlock = 1024;
constexpr int kRate = 44100;

std::shared_ptr<lime::media::AudioBuffer> decodedSound() {
  static auto buffer = [] {
    auto b = std::make_shared<lime::media::AudioBuffer>();
    b->channels = 2;
    b->sampleRate = kRate;
    b->data = testsupport::sineWave(kRate * 2, 2, kRate, 440);
    return b;
  }();
  return buffer;
}

const std::shared_ptr<const lime::utils::Bytes>& musicBytes() {
  static auto bytes = std::make_shared<const lime::utils::Bytes>(
      testsupport::makeOggVorbis(testsupport::sineWave(kRate * 10, 2, kRate, 440), 2, kRate));
  return bytes;
}

void BM_Mix32Sounds(benchmark::State& state) {
  lime::media::AudioMixer mixer;  // without a backend: the benchmark pulls the mix itself
  for (int i = 0; i < 32; ++i) mixer.play({decodedSound(), 0, 1 << 30, 0.5, 0.25});
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBlock));
}
BENCHMARK(BM_Mix32Sounds);

void BM_Reference_Sum32Sounds(benchmark::State& state) {
  const auto& data = decodedSound()->data;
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

// Bytes a song holds while it plays: decoded at once against kept encoded plus the
// blocks a playing stream decodes into. Both grow with the length, so the ratio holds
// for a ten-minute song too.
void BM_SongMemory(benchmark::State& state) {
  const auto decoded = lime::media::AudioBuffer::fromBytes(*musicBytes());
  const double decodedBytes = double(decoded->data.capacity() * sizeof(std::int16_t));
  // The encoded file, one block of 16-bit samples and its stereo floats.
  const double streamedBytes = double(musicBytes()->size() + 2048 * 2 * (sizeof(std::int16_t) + sizeof(float)));
  for (auto _ : state) benchmark::DoNotOptimize(decodedBytes);
  state.counters["decoded_kB"] = decodedBytes / 1e3;
  state.counters["streamed_kB"] = streamedBytes / 1e3;
  state.counters["ratio"] = decodedBytes / streamedBytes;
}
BENCHMARK(BM_SongMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
