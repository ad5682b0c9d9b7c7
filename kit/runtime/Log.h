#pragma once
// Debug lines "%s:%d: %s\n": the calling source file (relative to the project root),
// the line number and the message, written to standard output through the LogSink
// (with the kit's log, in one order) and flushed per line so that a crash loses no
// line.

#include <string>
#include <string_view>

namespace runtime {

void trace(std::string_view file, int line, std::string_view message);

// The file name as it appears in a debug line: the project-relative path.
std::string_view traceFileName(std::string_view file);

}  // namespace runtime

#define VESK_TRACE(message) ::runtime::trace(__FILE__, __LINE__, (message))
