#pragma once
// Starts a program as a child process and waits for its exit with a bound, so a
// test that goes wrong fails instead of hanging. Standard output and standard error
// go to files in a private temporary folder and can be read at any time.

#include <sys/types.h>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vesk::test {

struct ProcessOptions {
  std::string program;
  std::vector<std::string> arguments;  // without the program's name
  std::string workingDirectory;        // empty: the test's own
  // Changes to the test's environment: a value sets the variable, nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;
  // Descriptors of this process handed to the child under another number
  // (parent fd, child fd).
  std::vector<std::pair<int, int>> inherit;
};

class Process {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit Process(const ProcessOptions& options);
  // Kills the child and every process it started (its process group) if they
  // still run.
  ~Process();

  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }

  // The exit status (0-255), or 128 + signal number for a child killed by a signal;
  // nullopt when the child is still running after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  bool running();
  // Sends a signal if the child still runs.
  void signal(int number);

  // Waits until the child's standard output holds `text`; false when the child
  // ended or `timeout` passed first.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);

  std::string standardOutput() const;
  std::string standardError() const;

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::thread reaper_;
  std::shared_future<int> status_;
};

// A fresh folder under the system's temporary folder; removed by removeFolder.
std::string makeTemporaryFolder(const std::string& prefix);
void removeFolder(const std::string& path);

}  // namespace vesk::test
