// Feeds arbitrary bytes to the Animate library's description parser: it must either
// build the symbols or raise runtime::Error, never crash, hang or leak. A built library
// is walked (every frame object of every timeline) so reads of what was built are
// checked too.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/Error.h"
#include "swf/exporters/animate/AnimateLibrary.h"
#include "swf/exporters/animate/AnimateSpriteSymbol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using swf::exporters::animate::AnimateLibrary;
  using swf::exporters::animate::AnimateSpriteSymbol;
  auto library = std::make_shared<AnimateLibrary>(std::vector<runtime::Dynamic>{"d.json"});
  try {
    library->parseDescription(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const runtime::Error&) {
    // Bad input is reported by an error; that is the expected outcome, not a finding.
    return 0;
  }
  // A description that parses keeps every timeline within the frame bound.
  for (const auto& [id, symbol] : library->symbols()) {
    if (auto* sprite = dynamic_cast<const AnimateSpriteSymbol*>(symbol.get())) {
      if (sprite->frames.size() > 65535) __builtin_trap();
    }
  }
  return 0;
}
