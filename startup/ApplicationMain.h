#pragma once
// The entry class: static operations and no data. main registers the entry point
// and calls create, which builds the application, its window and its preloader and
// runs the event loop.

#include <functional>
#include <memory>

#include "runtime/Dynamic.h"

namespace lime::utils {
class Preloader;
}
namespace openfl::display {
class Preloader;
class Stage;
}  // namespace openfl::display

class ApplicationMain {
 public:
  ApplicationMain() = delete;

  static void main();
  static void create(const runtime::Dynamic& config);
  // The hand-over of the stage once preloading is over.
  static void start(const std::shared_ptr<openfl::display::Stage>& stage);

  // The application's package identifier, the meta entry "packageName".
  static constexpr const char* packageName = "com.marrowdale.vesk";

  // The window attributes with their context record, as create builds them before
  // the configuration merge.
  static runtime::Dynamic windowAttributes();
  // Copies each field of config over the window attribute of that name, else over
  // the context attribute of that name; other fields are ignored.
  static void mergeConfiguration(runtime::Dynamic& attributes, const runtime::Dynamic& config);

  // The preloading part of create: the stock preloader over the kit's preloader
  // `kitPreloader`, its progress and completion listeners, `handOver` on the stock
  // preloader's completion, the preload set from ManifestResources, then load. The
  // listeners keep the stock preloader alive; it is returned for inspection.
  static std::shared_ptr<openfl::display::Preloader> preload(lime::utils::Preloader& kitPreloader,
                                                             std::function<void()> handOver);
};
