#include "runtime/WholeNumber.h"

#include <cmath>
#include <limits>

#include "runtime/StringTools.h"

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

std::int32_t fromText(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && StringTools::isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::int64_t(kMax) + 1) {
      value = std::int64_t(kMax) + 1;  // saturated; the rest cannot bring it back
    }
  }
  if (negative) value = -value;
  if (value < kMin) return kMin;
  if (value > kMax) return kMax;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t toWholeNumber(const Dynamic& value) noexcept {
  switch (value.type()) {
    case Dynamic::Type::Int: return value.asInt();
    case Dynamic::Type::Float: return fromFloat(value.asFloat());
    case Dynamic::Type::String: return fromText(value.asString());
    case Dynamic::Type::Bool: return value.asBool() ? 1 : 0;
    default: return 0;
  }
}

}  // namespace runtime
