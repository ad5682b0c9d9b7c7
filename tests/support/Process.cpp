/*
 * Spawns a program with posix_spawn in a process group of its own, with standard input from
 * /dev/null and standard output and standard error sent to files in a fresh temporary folder. The
 * constructor starts a reaper thread that blocks in waitpid and settles a shared future with the
 * exit code. waitForExit, running, signal and waitForOutput all read that future, so none of them
 * calls waitpid itself. The destructor kills the group, joins the reaper and removes the folder,
 * in that order, so the join does not wait on a live child.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vesk::test {

std::string makeTemporaryFolder(const std::string& prefix) {
  // mkdtemp rewrites the trailing "XXXXXX" in place, which is why the pattern ends in exactly six
  // X characters and is passed through the writable data() buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  return pattern;
}

void removeFolder(const std::string& path) {
  std::error_code ignored;  // best effort: a leftover temp folder breaks nothing
  std::filesystem::remove_all(path, ignored);
}

namespace {
// The child may still be writing while this runs, so the text returned can stop in the middle of a
// line.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

Process::Process(const ProcessOptions& options) {
  folder_ = makeTemporaryFolder("vesk-process");

  // The environment: ours with the changes applied.
  std::map<std::string, std::string> variables;
  // Each environ entry is "NAME=value" and is split at its first '='; an entry with no '=' is
  // dropped.
  for (char** each = environ; *each; ++each) {
    std::string entry = *each;
    auto equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  // The changes are applied after the copy, so they win; erasing a name that is not set does
  // nothing.
  for (const auto& [name, value] : options.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> environmentText;
  for (const auto& [name, value] : variables) environmentText.push_back(name + "=" + value);
  // The pointers are taken only after environmentText is fully built, so no later push_back can
  // move the strings they point into; both vectors must stay alive until posix_spawn returns.
  std::vector<char*> environmentPointers;
  for (auto& entry : environmentText) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);

  // argv[0] is the program path itself, ahead of the given arguments.
  std::vector<std::string> argumentText{options.program};
  argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argumentPointers;
  for (auto& entry : argumentText) argumentPointers.push_back(entry.data());
  argumentPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The dup2 actions run after the three opens, in order; the new descriptor does not carry
  // FD_CLOEXEC, so a close-on-exec pipe end from the parent still reaches the child under childFd.
  for (const auto& [parentFd, childFd] : options.inherit) posix_spawn_file_actions_adddup2(&actions, parentFd, childFd);
  if (!options.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  // A process group of its own, so that what the child starts (SDL's message box
  // runs in a forked process) goes with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // A group id of 0 makes the child's group id equal its pid, which is the group the destructor's
  // kill(-pid_) addresses.
  posix_spawnattr_setpgroup(&attributes, 0);
  int failed = posix_spawn(&pid_, options.program.c_str(), &actions, &attributes, argumentPointers.data(),
                           environmentPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not errno, so that value goes to
  // strerror.
  if (failed != 0) {
    removeFolder(folder_);
    throw std::runtime_error("cannot start " + options.program + ": " + std::strerror(failed));
  }

  // One thread blocks in waitpid so waiting with a bound needs no polling.
  std::promise<int> promise;
  status_ = promise.get_future().share();
  // The lambda owns the moved promise; mutable is needed to call set_value on the captured copy.
  reaper_ = std::thread([pid = pid_, promise = std::move(promise)]() mutable {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // For example, exit(3) gives 3 and a child killed by SIGKILL (9) gives 137.
    promise.set_value(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  });
}

Process::~Process() {
  // The whole group: a child the program left behind must not outlive the test.
  ::kill(-pid_, SIGKILL);
  reaper_.join();
  removeFolder(folder_);
}

std::optional<int> Process::waitForExit(std::chrono::milliseconds timeout) {
  if (status_.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  // A shared_future can be read again, so waitForExit may be called more than once after the child
  // has exited.
  return status_.get();
}

bool Process::running() { return status_.wait_for(std::chrono::seconds(0)) != std::future_status::ready; }

void Process::signal(int number) {
  // Once the reaper has collected the child, its pid may already belong to another process, so
  // nothing is sent after that.
  if (running()) ::kill(pid_, number);
}

bool Process::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (standardOutput().find(text) != std::string::npos) return true;
    // The file has no change notice; look again every 20 ms, or at once on exit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // For example, a 50 ms timeout sleeps 20, 20, then 10 ms between reads. On exit the output is
    // read one last time to catch text written just before the child ended.
    if (status_.wait_for(std::min(left, std::chrono::milliseconds(20))) == std::future_status::ready) {
      return standardOutput().find(text) != std::string::npos;
    }
  }
}

std::string Process::standardOutput() const { return readFile(folder_ + "/stdout"); }
std::string Process::standardError() const { return readFile(folder_ + "/stderr"); }

}  // namespace vesk::test
