// Peak memory of opening a bundle whose one entry inflates to 256 MiB (zeros, a few
// hundred KiB deflated), against the peak just before: the ratio of the growth to
// the entry's inflated size. A process's peak only ever grows, so each case opens
// its bundle in a child process of its own and reports that child's peaks.
//   Sized     (sizes in the local header)
//   Streamed  (sizes only in the descriptor)

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// The peaks before and after the opening, in KiB, as the child measured them.
struct Peaks {
  long before = 0;
  long after = 0;
  bool read = false;
};

// Opens the bundle in a child process; its peaks, or none read when it failed.
Peaks openInChild(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Peaks peaks;
    peaks.before = peakKiB();
    auto bundle = lime::utils::AssetBundle::fromBytes(*lime::utils::readFile(path));
    peaks.after = peakKiB();
    peaks.read = bundle && bundle->data.at("zeros.bin")->size() == kInflated;
    const bool written = write(fds[1], &peaks, sizeof peaks) == ssize_t(sizeof peaks);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  Peaks peaks;
  if (child < 0 || read(fds[0], &peaks, sizeof peaks) != ssize_t(sizeof peaks)) peaks = {};
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return peaks;
}

void open(benchmark::State& state, bool streamed) {
  const std::string path = writeBundle(streamed);
  Peaks peaks;
  for (auto _ : state) peaks = openInChild(path);
  std::remove(path.c_str());
  if (!peaks.read) return state.SkipWithError("not read");
  state.counters["base_MiB"] = double(peaks.before) / 1024;
  state.counters["peak_MiB"] = double(peaks.after) / 1024;
  state.counters["growth_per_inflated"] = double(peaks.after - peaks.before) * 1024 / double(kInflated);
}

void Sized(benchmark::State& state) { open(state, false); }
void Streamed(benchmark::State& state) { open(state, true); }
BENCHMARK(Sized)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Streamed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
