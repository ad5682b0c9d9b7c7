#pragma once
#include <functional>
#include <memory>

#include "runtime/Dynamic.h"

namespace lime::utils {
class Preloader;
}
namespace openfl::display {
class Preloader;
}

// The entry class: three static operations and no data.
class ApplicationMain {
 public:
  ApplicationMain() = delete;
  static void main();
  static void create(const runtime::Dynamic& config);

  // Preloading, steps 8 to 14 of create: the stock preloader over the kit's preloader
  // `kitPreloader`, its progress and completion listeners, `handOver` on the stock
  // preloader's completion, the preload set from ManifestResources, then load. The
  // listeners keep the stock preloader alive; it is returned for inspection.
  static std::shared_ptr<openfl::display::Preloader> preload(lime::utils::Preloader& kitPreloader,
                                                             std::function<void()> handOver);
};
