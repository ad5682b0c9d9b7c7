/*
 * Reads a dynamic value of any kind as a whole number, a double, a flag or a text, giving a
 * fallback or none when the kind does not fit. The strict whole-number readings all go through
 * wholeOrNone; clampedWholeOr clamps instead of refusing.
 */
#include "runtime/DynamicRead.h"

#include <cmath>
#include <limits>

namespace runtime {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::optional<std::int32_t> wholeOrNone(const Dynamic& value) noexcept {
  if (value.isInt()) return value.asInt();
  if (!value.isFloat()) return std::nullopt;
  // Truncating before the range check admits values just past an end: 2147483647.9 becomes
  // 2147483647, and -2147483648.7 becomes the least integer.
  const double whole = std::trunc(value.asFloat());
  // Checked before converting: a double outside the range does not convert to int.
  if (!std::isfinite(whole) || whole < double(kMin) || whole > double(kMax)) return std::nullopt;
  return static_cast<std::int32_t>(whole);
}

std::int32_t wholeOr(const Dynamic& value, std::int32_t fallback) noexcept {
  return wholeOrNone(value).value_or(fallback);
}

std::int32_t wholeInRangeOr(const Dynamic& value, std::int32_t fallback, std::int32_t low, std::int32_t high) noexcept {
  const auto whole = wholeOrNone(value);
  // The range applies to the truncated value: 3.9 with low 1 and high 3 reads as 3.
  return whole && *whole >= low && *whole <= high ? *whole : fallback;
}

std::int32_t clampedWholeOr(const Dynamic& value, std::int32_t fallback) noexcept {
  if (value.isInt()) return value.asInt();
  if (!value.isFloat() || std::isnan(value.asFloat())) return fallback;
  const double number = value.asFloat();
  // Compared before converting, so -1e12 and negative infinity give kMin without an out-of-range
  // conversion.
  if (number <= double(kMin)) return kMin;
  if (number >= double(kMax)) return kMax;
  // -7.9 gives -7.
  return static_cast<std::int32_t>(number);  // truncates toward zero
}

std::optional<double> numberOrNone(const Dynamic& value) noexcept {
  if (!value.isNumber()) return std::nullopt;
  return value.asNumber();
}

double numberOr(const Dynamic& value, double fallback) noexcept { return numberOrNone(value).value_or(fallback); }

double finiteNumberInRangeOr(const Dynamic& value, double fallback, double low, double high) noexcept {
  const auto number = numberOrNone(value);
  // NaN fails isfinite, so it always takes the fallback.
  return number && std::isfinite(*number) && *number >= low && *number <= high ? *number : fallback;
}

bool flagOr(const Dynamic& value, bool fallback) noexcept { return value.isBool() ? value.asBool() : fallback; }

std::optional<std::string> textOrNone(const Dynamic& value) {
  if (!value.isString()) return std::nullopt;
  return std::string(value.asString());
}

std::optional<std::string> printedOrNone(const Dynamic& value, std::size_t limit) {
  if (value.isNull()) return std::nullopt;
  // A text skips toString, so the limit never cuts it.
  if (value.isString()) return std::string(value.asString());
  return value.toString(limit);
}

}  // namespace runtime
