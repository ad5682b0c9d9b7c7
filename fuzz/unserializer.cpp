// Feeds arbitrary text to the serialisation reader: it must either give a value or
// raise runtime::Error, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Error.h"
#include "runtime/Unserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    runtime::Dynamic value = runtime::Unserializer::run(text);
    (void)value;
  } catch (const runtime::Error&) {
    // Malformed text is expected here; the error texts are covered by the unit tests.
  }
  return 0;
}
