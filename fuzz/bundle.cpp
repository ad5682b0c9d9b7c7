// Feeds arbitrary bytes down the whole bundle road: the archive read from a file,
// its "library.json" parsed, the library built and each file inflated and decoded,
// then the lookups that read no file. Every outcome is a library or a failed load
// with its text; none may crash, hang or take memory past the entries' sizes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"

namespace {

// One file per fuzzing process, rewritten for each input.
const std::string& bundlePath() {
  static const std::string path = "/tmp/vesk-fuzz-bundle-" + std::to_string(getpid()) + ".zip";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lime::utils::Assets;
  // Unknown library types print a warning per input; keep the output to crashes.
  lime::utils::Log::level = lime::utils::Log::Level::None;

  std::FILE* file = std::fopen(bundlePath().c_str(), "wb");
  if (!file) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
  std::fclose(file);

  Assets::libraries.clear();
  Assets::bundlePaths["fuzz"] = bundlePath();
  // No event loop on this thread: every step runs before loadLibrary returns.
  auto future = Assets::loadLibrary("fuzz");
  if (!future.isComplete() && !future.isError()) __builtin_trap();
  if (future.isComplete()) {
    auto library = future.value();
    for (const auto& id : library->ids()) {
      (void)library->exists(id, std::nullopt);
      (void)library->typeOf(id);
    }
  }
  Assets::libraries.clear();
  return 0;
}
