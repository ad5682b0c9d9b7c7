// Peak memory of opening a bundle whose one entry inflates to 256 MiB (zeros, a few
// hundred KiB deflated), against the process's own peak just before: the ratio of
// the growth to the entry's inflated size. Run one layout per process
// (--benchmark_filter), since the peak only ever grows:
//   bench_bundle_memory --benchmark_filter=Sized     (sizes in the local header)
//   bench_bundle_memory --benchmark_filter=Streamed  (sizes only in the descriptor)

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lime/utils/AssetBundle.h"

namespace {

constexpr std::size_t kInflated = 256u * 1024 * 1024;

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string writeBundle(bool streamed) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vesk-bench-memory-" + std::to_string(getpid()) + (streamed ? "-s" : "") + ".zip"))
                         .string();
  std::string script = std::string("import io,sys,zipfile\n") +
                       "class P(io.RawIOBase):\n"
                       "  def __init__(s): s.b=bytearray()\n"
                       "  def writable(s): return True\n"
                       "  def seekable(s): return False\n"
                       "  def write(s,d): s.b+=d; return len(d)\n"
                       "streamed=" +
                       (streamed ? "True" : "False") + "\n" +
                       "out=P() if streamed else open(sys.argv[1],'wb')\n"
                       "with zipfile.ZipFile(out,'w',zipfile.ZIP_DEFLATED) as z:\n"
                       "  with z.open('zeros.bin','w') as f:\n"
                       "    for _ in range(256): f.write(bytes(1<<20))\n"
                       "if streamed: open(sys.argv[1],'wb').write(bytes(out.b))\n";
  std::string scriptPath = path + ".py";
  std::FILE* file = std::fopen(scriptPath.c_str(), "w");
  std::fputs(script.c_str(), file);
  std::fclose(file);
  if (std::system(("python3 '" + scriptPath + "' '" + path + "'").c_str()) != 0) std::abort();
  std::remove(scriptPath.c_str());
  return path;
}

void open(benchmark::State& state, bool streamed) {
  const std::string path = writeBundle(streamed);
  const long before = peakKiB();
  for (auto _ : state) {
    auto bundle = lime::utils::AssetBundle::fromBytes(*lime::utils::readFile(path));
    if (!bundle || bundle->data.at("zeros.bin")->size() != kInflated) state.SkipWithError("not read");
  }
  const long after = peakKiB();
  state.counters["base_MiB"] = double(before) / 1024;
  state.counters["peak_MiB"] = double(after) / 1024;
  state.counters["growth_per_inflated"] = double(after - before) * 1024 / double(kInflated);
  std::remove(path.c_str());
}

void Sized(benchmark::State& state) { open(state, false); }
void Streamed(benchmark::State& state) { open(state, true); }
BENCHMARK(Sized)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Streamed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
