#include "runtime/WholeNumber.h"

#include <cmath>
#include <limits>

#include "runtime/Std.h"

namespace runtime {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::int32_t fromFloat(double value) noexcept {
  if (std::isnan(value)) return 0;
  // Clamp first: converting an out-of-range double to int is undefined.
  if (value <= double(kMin)) return kMin;
  if (value >= double(kMax)) return kMax;
  return static_cast<std::int32_t>(value);  // truncates toward zero
}

}  // namespace

std::int32_t toWholeNumber(const Dynamic& value) noexcept {
  switch (value.type()) {
    case Dynamic::Type::Int:
      return value.asInt();
    case Dynamic::Type::Float:
      return fromFloat(value.asFloat());
    case Dynamic::Type::String:
      return Std::parseDecimal(value.asString()).value_or(0);
    case Dynamic::Type::Bool:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace runtime
