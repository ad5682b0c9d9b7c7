/*
 * Starts Xvfb as a Process with a pipe's write end handed to it as descriptor 200, then reads the
 * display number the server writes there and keeps it as ":N". The constructor closes both pipe
 * ends on every path and throws with the server's standard error when no full line arrives within
 * the start bound. The destructor asks the server to stop with SIGTERM and waits up to ten
 * seconds, leaving anything still running to the Process destructor.
 */
#include "support/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <stdexcept>

namespace vesk::test {

namespace {
// The descriptor number the server writes its display number to.
constexpr int kDisplayFd = 200;
constexpr auto kStartBound = std::chrono::seconds(20);
}  // namespace

Xvfb::Xvfb() {
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child; only the copy made as descriptor 200 survives the
  // exec.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  ProcessOptions options;
  options.program = "/usr/bin/Xvfb";
  options.arguments = {"-displayfd", std::to_string(kDisplayFd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
  options.inherit = {{fds[1], kDisplayFd}};
  try {
    server_ = std::make_unique<Process>(options);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // With the parent's write end closed, the read end reports end of file once the server's copy
  // closes, for example when it dies.
  close(fds[1]);

  // The server writes "N\n" once it listens; a closed pipe means it died.
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fds[0], POLLIN, 0};
    // A poll that times out, fails, or finds no time left ends the wait with the line unfinished.
    if (left.count() <= 0 || poll(&waiting, 1, int(left.count())) <= 0) break;
    char buffer[32];
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, std::size_t(got));
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    std::string log = server_->standardError();
    // Resetting here kills the server before the error is thrown.
    server_.reset();
    throw std::runtime_error("Xvfb did not start: " + log);
  }
  number.pop_back();
  // For example, "99\n" becomes ":99".
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (!server_) return;
  server_->signal(SIGTERM);
  server_->waitForExit(std::chrono::seconds(10));
  // The Process destructor kills it should it still be there.
}

// These entries are ProcessOptions::environment changes: the nullopt ones remove SDL_VIDEODRIVER
// and WAYLAND_DISPLAY from the child's copy of the test's environment.
std::map<std::string, std::optional<std::string>> Xvfb::environment() const {
  return {
      {"DISPLAY", display_},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"GALLIUM_DRIVER", "llvmpipe"},
      {"SDL_VIDEODRIVER", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
  };
}

}  // namespace vesk::test
