/*
 * Builds each log line as "[" + class + "] " + kind + message and writes it to the sink's Out
 * stream. Every public call first compares the shared static level with its own rank, so raising
 * the level lets more kinds through. error() alone can raise instead of printing, while
 * throwErrors is on.
 */
#include "lime/utils/Log.h"

#include <string>

#include "runtime/Error.h"
#include "runtime/LogSink.h"

namespace lime::utils {

// At the default Info, debug() and verbose() print nothing until the level is raised.
Log::Level Log::level = Log::Level::Info;
bool Log::throwErrors = true;

namespace {
std::string lineOf(std::string_view className, std::string_view kind, std::string_view message) {
  std::string line = "[";
  line += className;
  line += "] ";
  // The kind carries its own trailing separator, so an info line reads "[Class] message".
  line += kind;
  line += message;
  return line;
}

void printLine(std::string_view className, std::string_view kind, std::string_view message) {
  runtime::LogSink::writeLine(runtime::LogSink::Stream::Out, lineOf(className, kind, message));
}
}  // namespace

void Log::error(std::string_view className, std::string_view message) {
  // The level is checked first: at Level::None an error neither raises nor prints.
  if (level < Level::Error) return;
  if (throwErrors) throw runtime::Error(lineOf(className, "ERROR: ", message));
  printLine(className, "ERROR: ", message);
}

void Log::warn(std::string_view className, std::string_view message) {
  if (level >= Level::Warn) printLine(className, "WARNING: ", message);
}

void Log::info(std::string_view className, std::string_view message) {
  if (level >= Level::Info) printLine(className, "", message);
}

void Log::debug(std::string_view className, std::string_view message) {
  if (level >= Level::Debug) printLine(className, "", message);
}

void Log::verbose(std::string_view className, std::string_view message) {
  if (level >= Level::Verbose) printLine(className, "", message);
}

void Log::initFromArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Only Verbose is ever set here; other arguments are ignored and nothing lowers the level.
    if (argument == "-v" || argument == "-verbose") level = Level::Verbose;
  }
}

}  // namespace lime::utils
