#pragma once
// The display layer's globals.

#include <memory>

namespace openfl {
namespace display {
class Application;
class MovieClip;
}  // namespace display

class Lib {
 public:
  Lib() = delete;
  // The application of the process; it owns the application for the process's life.
  static std::shared_ptr<display::Application> application;
  // The root movie clip: each display-kit application makes a new one, and its first
  // window's stage takes it as its first child.
  static std::shared_ptr<display::MovieClip> current;
};

}  // namespace openfl
