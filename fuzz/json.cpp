// Feeds arbitrary bytes to the JSON reader: it must either give a value or raise
// runtime::Error, never crash, hang or leak. The value is printed, and compared with
// a second reading of the same bytes so that the comparison walks the whole tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Error.h"
#include "runtime/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const runtime::Dynamic value = runtime::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)value.toString();
    const runtime::Dynamic again = runtime::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!(value == again)) __builtin_trap();
  } catch (const runtime::Error&) {
    // Bad input is reported by an error; that is the expected outcome, not a finding.
  }
  return 0;
}
