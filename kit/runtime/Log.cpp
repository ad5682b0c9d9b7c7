/*
 * Builds debug lines as "file:line: message", drops the source-root prefix from the file name, and
 * hands each line to LogSink's Out stream.
 */
#include "runtime/Log.h"

#include "runtime/LogSink.h"

namespace runtime {

std::string_view traceFileName(std::string_view file) {
#ifdef VESK_SOURCE_DIR
  constexpr std::string_view root = VESK_SOURCE_DIR;
  // Only a path that starts with the root loses it; any other path stays whole.
  if (file.substr(0, root.size()) == root) file.remove_prefix(root.size());
#endif
  return file;
}

void trace(std::string_view file, int line, std::string_view message) {
  std::string text;
  text.reserve(file.size() + message.size() + 16);
  text += traceFileName(file);
  text += ':';
  text += std::to_string(line);
  text += ": ";
  text += message;
  LogSink::writeLine(LogSink::Stream::Out, text);
}

}  // namespace runtime
