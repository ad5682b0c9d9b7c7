#pragma once
// Where every line the program prints goes, in one order: the debug lines and the
// kit's log to standard output, a fatal error's text to standard error. Tests
// install their own sink to read that one stream.

#include <memory>
#include <string_view>

namespace runtime {

class LogSink {
 public:
  enum class Stream { Out, Err };

  virtual ~LogSink() = default;
  // One whole line without its "\n". Called under the sink's lock: it must not
  // write a line itself.
  virtual void write(Stream stream, std::string_view line) = 0;

  // Hands the line to the installed sink, or writes it to the standard stream and
  // flushes it (so that a crash loses no line). Lines never interleave.
  static void writeLine(Stream stream, std::string_view line);
  // Replaces the sink and returns the previous one; null means the standard streams.
  static std::shared_ptr<LogSink> install(std::shared_ptr<LogSink> sink);
  // Writes the line and its "\n" to the standard stream and flushes it: what
  // writeLine does without a sink, for a sink that passes some lines on.
  static void writeStandard(Stream stream, std::string_view line);
};

}  // namespace runtime
