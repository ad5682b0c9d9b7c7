// Time to a ready library: a bundle of 64 pictures of 512x512 and a text of 5 MB.
//
// Registry: Assets::loadLibrary through the event loop, the way the player loads
//   its movie (the archive is read and inflated on a worker, the pictures decoded in
//   parallel on the kit's worker threads, results stored on the loop).
// Reference/1 and Reference/4: the same work with nothing else, on one thread and
//   split ideally over four (the kit's worker count): read the file, inflate every
//   entry with libdeflate, decode every picture with libspng (the libraries the kit
//   uses).
//
// The bundle is written once per run into a fresh temporary folder. At the end the
// wall times and their ratios are printed, with the machine's hardware threads.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <spng.h>
#include <stdlib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/graphics/Image.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Bytes.h"

namespace fs = std::filesystem;
using lime::utils::Bytes;

namespace {

constexpr int kPictures = 64;
constexpr int kSide = 512;
constexpr std::size_t kTextBytes = 5u * 1024 * 1024 + 123;

Bytes encodePng(const std::vector<std::uint8_t>& rgba) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = kSide;
  ihdr.height = kSide;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  if (spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
    spng_ctx_free(ctx);
    throw std::runtime_error("png encode failed");
  }
  size_t size = 0;
  int error = 0;
  auto* data = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
  Bytes png(data, data + size);
  free(data);
  spng_ctx_free(ctx);
  return png;
}

// Smooth shapes with a little noise: real pictures compress some, not all.
std::vector<std::uint8_t> picture(int index) {
  std::vector<std::uint8_t> rgba(std::size_t(kSide) * kSide * 4);
  std::uint32_t seed = 0x9e3779b9u * std::uint32_t(index + 1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t noise = std::uint8_t(seed >> 27);
      std::uint8_t* p = &rgba[(std::size_t(y) * kSide + x) * 4];
      double wave = std::sin((x + index * 13) * 0.031) * std::cos((y - index * 7) * 0.027);
      p[0] = std::uint8_t(((x * (index + 3)) >> 2) + noise);
      p[1] = std::uint8_t(128 + 100 * wave + noise);
      p[2] = std::uint8_t(((x ^ y) + index * 17) & 0xff);
      p[3] = std::uint8_t(x < 16 || y < 16 ? (x + y) * 4 : 255);
    }
  }
  return rgba;
}

std::string description() {
  static const char* words[] = {"frame", "symbol", "timeline", "bitmap", "matrix", "label",
                                "depth", "clip",   "stage",    "sound",  "loop",   "scene"};
  std::string text;
  text.reserve(kTextBytes + 64);
  std::uint32_t seed = 12345;
  while (text.size() < kTextBytes) {
    seed = seed * 1664525u + 1013904223u;
    text += words[(seed >> 24) % 12];
    text += (seed >> 8) % 9 == 0 ? "\n" : " ";
    if ((seed >> 16) % 5 == 0) text += std::to_string(seed % 100000);
  }
  text.resize(kTextBytes);
  return text;
}

void writeFile(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct Fixture {
  fs::path dir;
  std::string bundle;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "vesk-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    std::string command =
        "python3 '" + std::string(VESK_SOURCE_DIR) + "tools/bundle_writer.py' '" + (dir / "bench.zip").string() + "'";
    for (int i = 0; i < kPictures; ++i) {
      Bytes png = encodePng(picture(i));
      std::string name = "bitmaps/" + std::to_string(i) + ".png";
      fs::path source = dir / (std::to_string(i) + ".png");
      writeFile(source, png.data(), png.size());
      command += " '" + name + "=" + source.string() + "'";
    }
    std::string text = description();
    writeFile(dir / "description.txt", text.data(), text.size());
    command += " 'description.txt=" + (dir / "description.txt").string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("bundle_writer failed");
    bundle = (dir / "bench.zip").string();
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void RegistryLoad(benchmark::State& state) {
  const std::string& bundle = fixture().bundle;
  lime::app::EventLoop loop;
  for (auto _ : state) {
    lime::utils::Assets::libraries.clear();
    lime::utils::Assets::bundlePaths["bench"] = bundle;
    auto future = lime::utils::Assets::loadLibrary("bench");
    loop.runUntil([&] { return future.isComplete() || future.isError(); });
    if (future.isError()) {
      state.SkipWithError(future.error().toString().c_str());
      break;
    }
    auto library = future.value();
    if (!library->getImage("bitmaps/63.png") || library->getText("description.txt")->size() != kTextBytes) {
      state.SkipWithError("library incomplete");
      break;
    }
    state.PauseTiming();
    lime::utils::Assets::libraries.clear();
    library.reset();
    state.ResumeTiming();
  }
}

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// One archive entry as the references find it through the local headers.
struct RawEntry {
  std::string name;
  std::uint16_t method;
  const std::uint8_t* data;
  std::uint32_t compressed;
  std::uint32_t uncompressed;
};

std::vector<RawEntry> rawEntries(const Bytes& file) {
  std::vector<RawEntry> entries;
  std::size_t at = 0;
  while (at + 30 <= file.size() && le32(&file[at]) == 0x04034B50u) {
    const std::uint8_t* h = &file[at];
    RawEntry e{std::string(reinterpret_cast<const char*>(h + 30), le16(h + 26)), le16(h + 8), nullptr, le32(h + 18),
               le32(h + 22)};
    e.data = h + 30 + le16(h + 26) + le16(h + 28);
    at += 30 + le16(h + 26) + le16(h + 28) + e.compressed;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Inflates one entry with libdeflate and decodes it with libspng when it is a picture:
// true when that worked.
bool inflateAndDecode(const RawEntry& e, Bytes& out, std::vector<std::uint8_t>& pixels) {
  out.assign(e.uncompressed, 0);
  if (e.method == 8) {
    thread_local libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (libdeflate_deflate_decompress(inflater, e.data, e.compressed, out.data(), out.size(), nullptr) !=
        LIBDEFLATE_SUCCESS) {
      return false;
    }
  } else {
    std::memcpy(out.data(), e.data, e.compressed);
  }
  if (e.name.size() < 4 || e.name.compare(e.name.size() - 4, 4, ".png") != 0) return true;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, out.data(), out.size());
  size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
  pixels.assign(size, 0);
  bool decoded = spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, 0) == 0;
  spng_ctx_free(ctx);
  benchmark::DoNotOptimize(pixels.data());
  return decoded;
}

// The references: the file read, then every entry inflated with libdeflate and every
// picture decoded with libspng, on `threads` threads that take entries in turn
// (one thread: all in archive order; four: the ideal split of the same work).
void Reference(benchmark::State& state) {
  const std::string& bundle = fixture().bundle;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto file = lime::utils::readFile(bundle);
    if (!file) {
      state.SkipWithError("cannot read bundle");
      break;
    }
    std::vector<RawEntry> entries = rawEntries(*file);
    std::vector<Bytes> outputs(entries.size());
    std::vector<std::vector<std::uint8_t>> pictures(entries.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> ok{0};
    auto work = [&] {
      for (std::size_t i; (i = next++) < entries.size();) {
        if (inflateAndDecode(entries[i], outputs[i], pictures[i])) ++ok;
      }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    if (ok != int(entries.size()) || entries.size() < kPictures + 1) {
      state.SkipWithError("reference incomplete");
      break;
    }
  }
}

BENCHMARK(RegistryLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(Reference)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// Keeps the wall time per iteration of each run, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (!run.error_occurred) wall[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> wall;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();  // written before any timing starts
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto registry = reporter.wall.find("RegistryLoad/iterations:8/real_time");
  auto oneThread = reporter.wall.find("Reference/1/iterations:8/real_time");
  auto fourThreads = reporter.wall.find("Reference/4/iterations:8/real_time");
  if (registry != reporter.wall.end() && oneThread != reporter.wall.end() && fourThreads != reporter.wall.end()) {
    std::printf(
        "hardware threads: %u\nregistry %.1f ms, one thread %.1f ms, four threads %.1f ms\n"
        "registry / one thread = %.2f, registry / four threads = %.2f\n",
        std::thread::hardware_concurrency(), registry->second, oneThread->second, fourThreads->second,
        registry->second / oneThread->second, registry->second / fourThreads->second);
  }
  benchmark::Shutdown();
  return 0;
}
