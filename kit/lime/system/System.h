#pragma once
// Process-level services of the application kit: the table of entry points, the
// process arguments, the command-line window options and the exit.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"

int main(int argc, char** argv);

namespace lime::system {

class System {
 public:
  using EntryPoint = std::function<void(const runtime::Dynamic& config)>;

  // Records an application's entry point under its name; nothing looks it up again.
  static void __registerEntryPoint(const std::string& name, EntryPoint entry);
  static const std::map<std::string, EntryPoint>& entryPoints();

  // The process's arguments without the program's own name; set by the process entry.
  static void setArguments(std::vector<std::string> arguments);
  static const std::vector<std::string>& arguments();

  // Lets the command line override window attributes: "--window-<option>=<value>"
  // sets an attribute, any other name=value goes into `parameters`. Reads arguments().
  static void __parseArguments(runtime::Dynamic& attributes);
  static void __parseArguments(runtime::Dynamic& attributes, const std::vector<std::string>& arguments);

  // Sends the application's exit event and ends the process with the code unless a
  // listener cancels it. The ending itself is the exit handler's: by default it
  // closes the platform (windows, SDL), flushes the standard streams and calls
  // std::_Exit, leaving loading work that still runs unjoined. Should a handler return
  // (tests observe exits that way), the running loop stops and exec() returns code.
  static void exit(int code);

  // Only the process entry makes one: it closes the platform before it shows a
  // fatal error.
  class EntryKey {
    friend int ::main(int argc, char** argv);
    EntryKey() = default;
  };
  // Closes the running application's windows and the platform (SDL), or the
  // platform alone when no application runs: the process is about to end.
  static void shutdownPlatform(EntryKey) { shutdownPlatform(); }
  // Ends the process as the default exit handler does, for the entry's own return.
  [[noreturn]] static void endProcess(EntryKey, int code) { defaultExit(code); }

  using ExitHandler = std::function<void(int code)>;
  // Replaces the exit handler and returns the previous one; null restores the default.
  static ExitHandler setExitHandler(ExitHandler handler);

 private:
  static void shutdownPlatform();
  // The default exit handler.
  [[noreturn]] static void defaultExit(int code);
  static ExitHandler& exitHandler();
};

}  // namespace lime::system
