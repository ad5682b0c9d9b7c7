#pragma once
// A private X server for one test: Xvfb on a free display number of its own choice,
// stopped when the object goes. Programs drawn on it use Mesa's software renderer.

#include <memory>
#include <string>

#include "support/Process.h"

namespace vesk::test {

class Xvfb {
 public:
  // Starts the server and waits (bounded) until it accepts clients; throws
  // std::runtime_error when it does not come up.
  Xvfb();
  ~Xvfb();

  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  // The environment changes a program needs to draw on this server with GL.
  std::map<std::string, std::optional<std::string>> environment() const;

 private:
  std::unique_ptr<Process> server_;
  std::string display_;
};

}  // namespace vesk::test
