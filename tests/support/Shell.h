#pragma once
// Shell commands for tests that drive real tools (zip, Python scripts).

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vesk::test {

// `text` as one shell word.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command; its exit status, or -1 when it did not exit normally.
inline int exitStatusOf(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command; throws std::runtime_error unless it exits 0.
inline void runOrThrow(const std::string& command) {
  if (exitStatusOf(command) != 0) throw std::runtime_error("command failed: " + command);
}

// The Python to run scripts with, ready for a command line: $VESK_PYTHON, else the
// system's own, as version-manager shims on PATH can cost half a second a start and
// tests start Python often; else python3 from PATH.
inline std::string python() {
  if (const char* chosen = std::getenv("VESK_PYTHON")) return shellQuote(chosen);
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

}  // namespace vesk::test
