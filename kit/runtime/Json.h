#pragma once
// The runtime's JSON reader. It reads exactly one value and raises runtime::Error
// with the reader's message ("Invalid char 0 at position 0", "Unclosed string", ...)
// on bad input. Integers within the 32-bit signed range written without "." become
// Int values, every other number a Float.

#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Json {
 public:
  static Dynamic parse(std::string_view text);
};

}  // namespace runtime
