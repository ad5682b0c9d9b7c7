// The Animate library's load of a generated movie (5,000 symbols, a root timeline of
// 2,000 frames): building the symbols, frames and command lists from the description
// already read as JSON, against reading the JSON text itself. Building should cost
// less than reading.
//
// And the heap each extra movie clip of one sprite costs, for sprites of 50 and of 500
// frames: clips share their symbol's frames, so the cost must not grow with the frame
// count.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <new>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "openfl/display/MovieClip.h"
#include "runtime/Json.h"
#include "swf/exporters/animate/AnimateLibrary.h"

// Live heap bytes, counted by every plain allocation of this program.
namespace {
std::atomic<long long> liveBytes{0};

// Kept out of line: inlined into operator delete, free() would be matched against
// the operator new the caller used and reported as a mismatched pair.
[[gnu::noinline]] void releaseCounted(void* p) noexcept {
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (p) releaseCounted(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// A deterministic description: 3,000 shapes, 1,500 nested sprites of 1 to 40 frames,
// 499 bitmaps and the root sprite of 2,000 frames placing and moving the others.
std::string generatedMovie() {
  std::mt19937 random(7);
  auto n = [&](int range) { return std::to_string(int(random() % (2 * range)) - range); };
  auto matrix = [&] { return "[1,0,0,1," + n(8000) + "," + n(8000) + "]"; };
  std::string out = R"({"version":"24.0","frameRate":24,"root":4999,"symbols":[)";
  int id = 1;
  for (int i = 0; i < 499; ++i, ++id) {
    out += R"({"type":0,"id":)" + std::to_string(id) + R"(,"path":"b)" + std::to_string(i) + R"(.png"},)";
  }
  const int firstShape = id;
  for (int i = 0; i < 3000; ++i, ++id) {
    out += R"({"type":4,"id":)" + std::to_string(id) + R"(,"commands":[1,)" + std::to_string(random() % 0xFFFFFF) +
           ",1,8," + n(4000) + "," + n(4000);
    for (int k = 0; k < 12; ++k)
      out += (k % 3 ? ",7," : ",4," + n(4000) + "," + n(4000) + ",") + n(4000) + "," + n(4000);
    out += ",5]},";
  }
  const int lastShape = id - 1;
  auto frames = [&](int count, int placements) {
    std::string f = "[";
    for (int frame = 0; frame < count; ++frame) {
      if (frame) f += ",";
      f += R"({"objects":[)";
      for (int p = 0; p < placements; ++p) {
        if (p) f += ",";
        if (frame == 0) {
          f += R"({"type":0,"id":)" + std::to_string(p + 1) + R"(,"symbol":)" +
               std::to_string(firstShape + int(random() % (lastShape - firstShape))) + R"(,"depth":)" +
               std::to_string(p + 1) + R"(,"matrix":)" + matrix() + "}";
        } else {
          f += R"({"type":1,"id":)" + std::to_string(p + 1) + R"(,"matrix":)" + matrix() +
               R"(,"colorTransform":[20,20,20,)" + std::to_string(random() % 21) + ",0,0,0,0]}";
        }
      }
      f += "]}";
    }
    return f + "]";
  };
  for (int i = 0; i < 1500; ++i, ++id) {
    out += R"({"type":5,"id":)" + std::to_string(id) + R"(,"frames":)" + frames(1 + int(random() % 40), 3) + "},";
  }
  out += R"({"type":5,"id":)" + std::to_string(id) + R"(,"className":"Main","frames":)" + frames(2000, 4) + "}]}";
  return out;
}

const std::string& movie() {
  static const std::string text = generatedMovie();
  return text;
}

void ReadJsonText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runtime::Json::parse(movie()));
  state.SetBytesProcessed(std::int64_t(state.iterations() * movie().size()));
}
BENCHMARK(ReadJsonText)->Unit(benchmark::kMillisecond);

void BuildSymbolsFromJson(benchmark::State& state) {
  const runtime::Dynamic description = runtime::Json::parse(movie());
  for (auto _ : state) {
    auto library = std::make_shared<swf::exporters::animate::AnimateLibrary>(std::vector<runtime::Dynamic>{"m.json"});
    library->buildFromDescription(description);
    if (library->symbols().size() != 5000) state.SkipWithError("not every symbol was built");
    benchmark::DoNotOptimize(library);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * movie().size()));
}
BENCHMARK(BuildSymbolsFromJson)->Unit(benchmark::kMillisecond);

// A sprite of `frames` frames moving three shapes on every frame.
std::string spriteOfFrames(int frames) {
  std::string out =
      R"({"frameRate":24,"root":1,"symbols":[{"type":4,"id":1,"commands":[1,255,1,8,0,0,7,200,0,7,200,200,5]},)"
      R"({"type":5,"id":2,"frames":[)";
  for (int f = 0; f < frames; ++f) {
    if (f) out += ",";
    out += R"({"objects":[)";
    for (int p = 1; p <= 3; ++p) {
      if (p > 1) out += ",";
      out += R"({"type":)" + std::string(f ? "1" : "0") + R"(,"id":)" + std::to_string(p) + R"(,"symbol":1,"depth":)" +
             std::to_string(p) + R"(,"matrix":[1,0,0,1,)" + std::to_string(f * 20) + ",0]}";
    }
    out += "]}";
  }
  return out + "]}]}";
}

// Heap bytes per clip beyond the first, over 1,000 clips of the sprite.
void HeapPerExtraClip(benchmark::State& state) {
  const int frames = int(state.range(0));
  auto library = std::make_shared<swf::exporters::animate::AnimateLibrary>(std::vector<runtime::Dynamic>{"m.json"});
  library->parseDescription(spriteOfFrames(frames));
  double perClip = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<openfl::display::MovieClip>> clips;
    clips.reserve(1000);
    clips.push_back(library->getMovieClip(""));  // the first also draws the shape once
    const long long before = liveBytes.load();
    for (int i = 1; i < 1000; ++i) clips.push_back(library->getMovieClip(""));
    perClip = double(liveBytes.load() - before) / 999;
    if (!clips.back() || clips.back()->numChildren() != 3) state.SkipWithError("the clips show nothing");
  }
  state.counters["bytes_per_extra_clip"] = perClip;
  state.counters["frames"] = frames;
}
BENCHMARK(HeapPerExtraClip)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
