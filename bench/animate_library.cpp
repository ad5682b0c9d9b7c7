// The Animate library's load of a generated movie (5,000 symbols, a root timeline of
// 2,000 frames): building the symbols, frames and command lists from the description
// already read as JSON, against reading the JSON text itself. Building should cost
// less than reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/Json.h"
#include "swf/exporters/animate/AnimateLibrary.h"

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

}  // namespace

BENCHMARK_MAIN();
