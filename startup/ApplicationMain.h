#pragma once
// The entry class: static operations and no data. main registers the entry point
// and calls create, which builds the application, its window and its preloader and
// runs the event loop.

#include "runtime/Dynamic.h"

class ApplicationMain {
 public:
  ApplicationMain() = delete;

  static void main();
  static void create(const runtime::Dynamic& config);

  // The application's package identifier, the meta entry "packageName".
  static constexpr const char* packageName = "com.marrowdale.vesk";

  // The window attributes with their context record, as create builds them before
  // the configuration merge.
  static runtime::Dynamic windowAttributes();
  // Copies each field of config over the window attribute of that name, else over
  // the context attribute of that name; other fields are ignored.
  static void mergeConfiguration(runtime::Dynamic& attributes, const runtime::Dynamic& config);
};
