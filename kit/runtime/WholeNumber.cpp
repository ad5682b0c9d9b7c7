/*
 * Converts a dynamic value to a 32-bit whole number by its type; floats go through clampedWholeOr,
 * text through Std::parseDecimal, and every fallback is 0.
 */
#include "runtime/WholeNumber.h"

#include "runtime/DynamicRead.h"
#include "runtime/Std.h"

namespace runtime {

std::int32_t toWholeNumber(const Dynamic& value) noexcept {
  switch (value.type()) {
    case Dynamic::Type::Int:
      return value.asInt();
    case Dynamic::Type::Float:
      return clampedWholeOr(value, 0);
    case Dynamic::Type::String:
      return Std::parseDecimal(value.asString()).value_or(0);
    case Dynamic::Type::Bool:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace runtime
