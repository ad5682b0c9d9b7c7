/*
 * Sends each line to the installed sink or to stdout or stderr; one mutex covers both writing and
 * swapping the sink, so lines never interleave and a swap never lands mid-line.
 */
#include "runtime/LogSink.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace runtime {
namespace {
std::mutex sinkMutex;
std::shared_ptr<LogSink>& installed() {
  static std::shared_ptr<LogSink> sink;
  return sink;
}
}  // namespace

void LogSink::writeLine(Stream stream, std::string_view line) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  if (installed()) {
    installed()->write(stream, line);
    return;
  }
  writeStandard(stream, line);
}

void LogSink::writeStandard(Stream stream, std::string_view line) {
  // The line and its newline are joined first so they go out in a single fwrite.
  std::string text(line);
  text += '\n';
  std::FILE* file = stream == Stream::Err ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}

std::shared_ptr<LogSink> LogSink::install(std::shared_ptr<LogSink> sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  std::shared_ptr<LogSink> previous = std::move(installed());
  installed() = std::move(sink);
  return previous;
}

}  // namespace runtime
