#pragma once
// The kit's log. error() forms "[" + class + "] ERROR: " + message and, while
// throwErrors is on (the default), raises that line as a runtime::Error instead of
// printing it. warn() prints "[" + class + "] WARNING: " + message. info() prints at
// the default level; verbose() and debug() only after "-v" or "-verbose".

#include <string>
#include <string_view>

namespace lime::utils {

class Log {
 public:
  enum class Level { None = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Verbose = 5 };

  static void error(std::string_view className, std::string_view message);
  static void warn(std::string_view className, std::string_view message);
  static void info(std::string_view className, std::string_view message);
  static void debug(std::string_view className, std::string_view message);
  static void verbose(std::string_view className, std::string_view message);

  static Level level;
  static bool throwErrors;

  // Reads the process arguments once at start: "-v" or "-verbose" sets Verbose.
  static void initFromArguments(int argc, char** argv);
};

}  // namespace lime::utils
