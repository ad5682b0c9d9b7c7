// Reading a large library description: our JSON reader against RapidJSON's DOM on
// the same text, each building (and freeing) the whole tree per iteration.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <rapidjson/document.h>

#include "runtime/Json.h"

namespace {

// A deterministic document shaped like an Animate library description: sprites with
// frames of placed objects (matrices, colour transforms), shapes with long number
// lists, and some texts with escapes.
class LibraryWriter {
 public:
  std::string write(std::size_t minimumBytes) {
    out_ = R"({"version":"24.0.2","frameRate":24,"root":0,"symbols":[)";
    int id = 1;
    while (out_.size() < minimumBytes) {
      if (id > 1) out_ += ',';
      const unsigned kind = next() % 10;
      if (kind < 6) {
        sprite(id);
      } else if (kind < 9) {
        shape(id);
      } else {
        text(id);
      }
      ++id;
    }
    out_ += "]}";
    return std::move(out_);
  }

 private:
  unsigned next() { return static_cast<unsigned>(random_()); }

  void fraction(int decimals) {
    const unsigned scale = decimals == 2 ? 100 : 100000;
    const unsigned whole = next() % 3;
    const unsigned decimalsValue = next() % scale;
    if (next() % 4 == 0) out_ += '-';
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%0*u", whole, decimals, decimalsValue);
    out_ += buffer;
  }

  void integer(int range) { out_ += std::to_string(static_cast<int>(next() % (2 * range)) - range); }

  void coordinate() {
    if (next() % 3 == 0) {
      integer(800);
    } else {
      integer(800);
      out_ += '.';
      out_ += std::to_string(next() % 100);
    }
  }

  void placedObject(int index) {
    out_ += R"({"symbol":)" + std::to_string(next() % 5000) + R"(,"id":)" + std::to_string(index) + R"(,"depth":)" +
            std::to_string(index * 2 + 1);
    if (next() % 4 == 0) out_ += R"(,"name":"instance_)" + std::to_string(next() % 1000) + '"';
    out_ += R"(,"matrix":[)";
    if (next() % 3 == 0) {
      out_ += "1,0,0,1";
    } else {
      fraction(5);
      out_ += ',';
      fraction(5);
      out_ += ',';
      fraction(5);
      out_ += ',';
      fraction(5);
    }
    out_ += ',';
    coordinate();
    out_ += ',';
    coordinate();
    out_ += ']';
    if (next() % 3 == 0) {
      out_ += R"(,"colorTransform":[1,1,1,)";
      fraction(2);
      out_ += ",0,0,0,0]";
    }
    out_ += '}';
  }

  void sprite(int id) {
    out_ += R"({"type":"sprite","id":)" + std::to_string(id);
    if (next() % 5 == 0) out_ += R"(,"className":"Symbol_)" + std::to_string(id) + '"';
    out_ += R"(,"frames":[)";
    const unsigned frames = 1 + next() % 12;
    for (unsigned f = 0; f < frames; ++f) {
      if (f > 0) out_ += ',';
      out_ += '{';
      if (next() % 8 == 0) {
        static const char* labels[] = {"stop", "play", "loop", "intro"};
        out_ += R"("label":")" + std::string(labels[next() % 4]) + "\",";
      }
      out_ += R"("objects":[)";
      const unsigned objects = next() % 6;
      for (unsigned o = 0; o < objects; ++o) {
        if (o > 0) out_ += ',';
        placedObject(static_cast<int>(o));
      }
      out_ += "]}";
    }
    out_ += "]}";
  }

  void shape(int id) {
    out_ += R"({"type":"shape","id":)" + std::to_string(id) + R"(,"fills":[{"color":)" +
            std::to_string(next() % 0xFFFFFF) + R"(,"alpha":)";
    fraction(2);
    out_ += R"(}],"commands":[)";
    const unsigned count = 20 + next() % 200;
    for (unsigned i = 0; i < count; ++i) {
      if (i > 0) out_ += ',';
      if (next() % 2 == 0) {
        integer(4000);
      } else {
        integer(400);
        out_ += '.';
        out_ += std::to_string(next() % 20 * 5);
      }
    }
    out_ += "]}";
  }

  void text(int id) {
    out_ += R"({"type":"text","id":)" + std::to_string(id) + R"(,"text":"Caption \"number\" )" + std::to_string(id) +
            R"(\nsecond line\twith tab, caf\u00e9 and a path C:\\movie\\scene )" + std::to_string(next() % 100) +
            R"(","font":"_sans","size":12})";
  }

  std::mt19937 random_{20261216};
  std::string out_;
};

const std::string& document() {
  static const std::string text = LibraryWriter().write(12u << 20);
  return text;
}

// Heap bytes in use (the benchmark keeps everything off mmap, see main).
double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

// The heap a reader's tree holds while it lives, reported beside the timings.
template <typename Read>
double treeMegabytes(Read read) {
  const double before = heapMegabytes();
  auto tree = read();
  const double after = heapMegabytes();
  benchmark::DoNotOptimize(tree);
  return after - before;
}

void BM_VeskJson(benchmark::State& state) {
  const std::string& text = document();
  // Also the warm-up: the first reading faults in the heap.
  state.counters["tree_MiB"] = treeMegabytes([&] { return runtime::Json::parse(text); });
  for (auto _ : state) {
    runtime::Dynamic value = runtime::Json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_VeskJson)->Unit(benchmark::kMillisecond);

// The same reading with the freeing of the tree left out of the timing, to show how
// the time splits between building and freeing.
void BM_VeskJsonBuildOnly(benchmark::State& state) {
  const std::string& text = document();
  runtime::Json::parse(text);  // warm-up: the first reading faults in the heap
  for (auto _ : state) {
    runtime::Dynamic value = runtime::Json::parse(text);
    benchmark::DoNotOptimize(value);
    state.PauseTiming();
    value = runtime::Dynamic();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_VeskJsonBuildOnly)->Unit(benchmark::kMillisecond);

void BM_RapidJson(benchmark::State& state) {
  const std::string& text = document();
  state.counters["tree_MiB"] = treeMegabytes([&] {  // and the warm-up, as above
    auto tree = std::make_unique<rapidjson::Document>();
    tree->Parse(text.data(), text.size());
    return tree;
  });
  for (auto _ : state) {
    rapidjson::Document value;
    value.Parse(text.data(), text.size());
    if (value.HasParseError()) state.SkipWithError("RapidJSON rejected the document");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RapidJson)->Unit(benchmark::kMillisecond);

// RapidJSON with correctly rounded numbers, as ours are.
void BM_RapidJsonFullPrecision(benchmark::State& state) {
  const std::string& text = document();
  rapidjson::Document().Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());  // warm-up
  for (auto _ : state) {
    rapidjson::Document value;
    value.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (value.HasParseError()) state.SkipWithError("RapidJSON rejected the document");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonFullPrecision)->Unit(benchmark::kMillisecond);

}  // namespace

// The C library's allocator gives freed memory back to the system when the top of
// the heap is free and faults it in again on the next reading; how often that
// happens depends on what ran before in the process, which swung the figures of
// either reader by a factor of three. Keeping freed memory in the process measures
// both readers in the same steady state, whatever the order they run in.
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
