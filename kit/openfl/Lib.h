#pragma once
// The display layer's globals.

#include <memory>

namespace openfl {
namespace display {
class Application;
}

class Lib {
 public:
  Lib() = delete;
  // The application of the process; it owns the application for the process's life.
  static std::shared_ptr<display::Application> application;
};

}  // namespace openfl
