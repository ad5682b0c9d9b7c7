#pragma once
// Reader of the runtime's serialisation text format (the text form of a manifest's
// "assets"): one value per text, characters after it ignored.

#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Unserializer {
 public:
  // Reads the one value the text holds; raises runtime::Error with the format's
  // error texts ("Invalid char ...", "Invalid string length", ...).
  static Dynamic run(std::string_view text);
};

}  // namespace runtime
