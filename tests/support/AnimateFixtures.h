#pragma once
// Animate libraries for tests: one read from a description text, and the fixture
// bundle that tools/animate_fixture.py writes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"
#include "support/Shell.h"
#include "swf/exporters/animate/AnimateLibrary.h"

namespace vesk::test {

// A library of the description's symbols, as its load would read them; raises on
// a malformed description.
inline std::shared_ptr<swf::exporters::animate::AnimateLibrary> parsedLibrary(const std::string& description) {
  auto library = std::make_shared<swf::exporters::animate::AnimateLibrary>(std::vector<runtime::Dynamic>{"d.json"});
  library->parseDescription(description);
  return library;
}

// Writes the fixture bundle (Deflate, or every entry stored) to `out`, making its
// folder; throws std::runtime_error when the script fails.
inline void writeAnimateFixture(const std::string& out, bool stored = false) {
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  runOrThrow(python() + " " + shellQuote(std::string(VESK_TOOLS_DIR) + "/animate_fixture.py") + " " + shellQuote(out) +
             (stored ? " --stored" : ""));
}

}  // namespace vesk::test
