#pragma once
#include "runtime/Dynamic.h"

// The entry class: three static operations and no data.
class ApplicationMain {
 public:
  ApplicationMain() = delete;
  static void main();
  static void create(const runtime::Dynamic& config);
};
