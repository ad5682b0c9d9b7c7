// Opening a deflated bundle (8 entries of 512 KiB) against the floor: zlib inflating
// the same streams into buffers already sized for them. The ratio is the reader's
// own overhead (parsing, buffer growth, copies).
// The inflaters alone on a description-shaped text of 5 MB: zlib into a buffer of
// the right size against the kit's inflater.
// Reading a 32 MB file: readFile against one plain read into a buffer sized from
// the file's length.
//
// Freed memory is kept by the allocator (see main), so every side reuses its pages
// instead of timing fresh page faults; the faults per iteration are reported.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "lime/utils/AssetBundle.h"
#include "lime/utils/Deflate.h"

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

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Page faults per iteration, so a figure that is mostly faults shows as such.
class FaultCounter {
 public:
  explicit FaultCounter(benchmark::State& state) : state_(state), start_(minorFaults()) {}
  ~FaultCounter() {
    state_.counters["faults"] = benchmark::Counter(double(minorFaults() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  long start_;
};

// Words, numbers and line breaks, as the movie's description reads.
Bytes description() {
  static const char* words[] = {"frame", "symbol", "timeline", "bitmap", "matrix", "label",
                                "depth", "clip",   "stage",    "sound",  "loop",   "scene"};
  std::string text;
  std::uint32_t seed = 12345;
  while (text.size() < 5u * 1024 * 1024) {
    seed = seed * 1664525u + 1013904223u;
    text += words[(seed >> 24) % 12];
    text += (seed >> 8) % 9 == 0 ? "\n" : " ";
    if ((seed >> 16) % 5 == 0) text += std::to_string(seed % 100000);
  }
  return Bytes(text.begin(), text.end());
}

const Stream& text() {
  static const Stream stream = [] {
    Bytes plain = description();
    return Stream{deflateRaw(plain), plain.size()};
  }();
  return stream;
}

void BM_TextZlib(benchmark::State& state) {
  const Stream& s = text();
  FaultCounter faults(state);
  for (auto _ : state) {
    Bytes out(s.size);
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(s.packed.data());
    stream.avail_in = static_cast<uInt>(s.packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
    inflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * s.size);
}
BENCHMARK(BM_TextZlib)->Unit(benchmark::kMillisecond);

void BM_TextKitInflater(benchmark::State& state) {
  const Stream& s = text();
  FaultCounter faults(state);
  for (auto _ : state) {
    auto out = lime::utils::Deflate::inflateExact(s.packed.data(), s.packed.size(), s.size);
    if (!out) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(state.iterations() * s.size);
}
BENCHMARK(BM_TextKitInflater)->Unit(benchmark::kMillisecond);

// The 32 MB file, written once into the temporary folder.
const std::string& bigFile() {
  static const std::string path = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("vesk-bench-" + std::to_string(getpid()))).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Bytes chunk = content(3);
    for (std::size_t written = 0; written < 32u * 1024 * 1024; written += chunk.size()) {
      std::fwrite(chunk.data(), 1, chunk.size(), file);
    }
    std::fclose(file);
    return path;
  }();
  return path;
}

void BM_ReadPlain(benchmark::State& state) {
  FaultCounter faults(state);
  for (auto _ : state) {
    int fd = open(bigFile().c_str(), O_RDONLY);
    struct stat status {};
    fstat(fd, &status);
    Bytes bytes(status.st_size);
    if (read(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("short read");
    close(fd);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  FaultCounter faults(state);
  for (auto _ : state) {
    auto bytes = lime::utils::readFile(bigFile());
    if (!bytes) state.SkipWithError("cannot read");
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Large blocks from the heap, kept after free: the figures are the work, not the
  // kernel handing out fresh pages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(bigFile().c_str());
  return 0;
}
