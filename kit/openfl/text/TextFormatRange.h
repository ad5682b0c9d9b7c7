#pragma once
// A format over the characters [begin, end) of a text (indexes count characters).

#include <cstddef>

#include "openfl/text/TextFormat.h"

namespace openfl::text {

struct TextFormatRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  TextFormat format;

  bool operator==(const TextFormatRange&) const = default;
};

}  // namespace openfl::text
