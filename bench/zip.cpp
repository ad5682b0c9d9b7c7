// Opening a deflated bundle (8 entries of 512 KiB) against the floor: zlib inflating
// the same streams into buffers already sized for them. The ratio is the reader's own overhead (parsing,
// buffer growth, copies).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "lime/utils/AssetBundle.h"

namespace {

using lime::utils::Bytes;

constexpr int kEntries = 8;
constexpr std::size_t kEntrySize = 512 * 1024;

struct Stream {
  Bytes packed;
  std::size_t size;
};

Bytes content(int seed) {
  std::mt19937 random(seed);
  Bytes bytes(kEntrySize);
  // Picture-like: runs of repeated values with some noise, compressing about 3 to 1.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = (i / 64) % 7 == 0 ? random() & 0xFF : (i / 256) & 0xFF;
  return bytes;
}

Bytes deflateRaw(const Bytes& input) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void put16(Bytes& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8 & 0xFF);
}
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Fixture {
  std::vector<Stream> streams;
  Bytes archive;

  Fixture() {
    for (int i = 0; i < kEntries; ++i) {
      Bytes data = content(i);
      streams.push_back({deflateRaw(data), data.size()});
      const Stream& s = streams.back();
      std::string name = "bitmaps/" + std::to_string(i) + ".png";
      put32(archive, 0x04034B50);
      put16(archive, 20);
      put16(archive, 0);
      put16(archive, 8);
      put32(archive, 0);
      put32(archive, 0);  // CRC, never checked
      put32(archive, static_cast<std::uint32_t>(s.packed.size()));
      put32(archive, static_cast<std::uint32_t>(s.size));
      put16(archive, static_cast<unsigned>(name.size()));
      put16(archive, 0);
      archive.insert(archive.end(), name.begin(), name.end());
      archive.insert(archive.end(), s.packed.begin(), s.packed.end());
    }
    put32(archive, 0x06054B50);
  }
};

const Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ZlibInflateFloor(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    // Kept until the iteration ends, as a bundle keeps its entries: fresh pages
    // cost the same on both sides.
    std::vector<Bytes> outputs;
    for (const Stream& s : f.streams) {
      Bytes& out = outputs.emplace_back(s.size);
      z_stream stream{};
      inflateInit2(&stream, -MAX_WBITS);
      stream.next_in = const_cast<Bytef*>(s.packed.data());
      stream.avail_in = static_cast<uInt>(s.packed.size());
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      inflate(&stream, Z_FINISH);
      inflateEnd(&stream);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kEntries * kEntrySize);
}
BENCHMARK(BM_ZlibInflateFloor)->Unit(benchmark::kMillisecond);

void BM_AssetBundleFromBytes(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto bundle = lime::utils::AssetBundle::fromBytes(f.archive);
    benchmark::DoNotOptimize(bundle.get());
  }
  state.SetBytesProcessed(state.iterations() * kEntries * kEntrySize);
}
BENCHMARK(BM_AssetBundleFromBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
