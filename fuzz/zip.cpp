// Feeds arbitrary bytes to the zip reader: it must raise runtime::Error or return a
// bundle, never crash or read outside the input.

#include <cstddef>
#include <cstdint>

#include "lime/utils/AssetBundle.h"
#include "runtime/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lime::utils::Bytes bytes(data, data + size);
  try {
    auto bundle = lime::utils::AssetBundle::fromBytes(bytes);
    // Every stored entry holds bytes (possibly none of them), never null.
    for (const auto& [path, content] : bundle->data) {
      if (!content) __builtin_trap();
    }
  } catch (const runtime::Error&) {
    // Rejected input is the expected outcome for most mutations.
  }
  return 0;
}
