#pragma once
// The pieces of the registry's load failure messages: "<message>: <cause>" around a
// quoted id.

#include <string>

namespace lime::utils {

inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The message followed by ": <cause>", or alone when there is no cause.
inline std::string withCause(std::string message, const std::string& cause) {
  if (!cause.empty()) message += ": " + cause;
  return message;
}

}  // namespace lime::utils
