/*
 * Reads 32-bit integers the runtime's way: parseInt sends a text with a leading 0x or 0X to the
 * hex reader and any other text to the decimal reader. Both readers stop at the first character
 * that is not a digit and give no number when they find no digit at all.
 */
#include "runtime/Std.h"

#include <limits>

#include "runtime/StringTools.h"

namespace runtime {
namespace {

// Example: "FFFFFFFF" gives 0xFFFFFFFF, which is cast to -1; "100000000" passes 0xFFFFFFFF and
// also gives -1; "80000000" gives INT32_MIN.
std::optional<std::int32_t> parseHex(std::string_view digits) {
  std::uint64_t value = 0;
  bool any = false;
  bool tooWide = false;
  for (char c : digits) {
    int digit = StringTools::hexDigit(c);
    if (digit < 0) break;
    any = true;
    // Keep consuming digits once too wide: the result is -1 whatever follows.
    if (!tooWide) {
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) tooWide = true;
    }
  }
  if (!any) return std::nullopt;
  if (tooWide) return -1;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::optional<std::int32_t> Std::parseInt(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return parseHex(text.substr(2));
  return parseDecimal(text);
}

std::optional<std::int32_t> Std::parseDecimal(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size() && StringTools::isSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  // The magnitude is capped just past the int32 range so it can never overflow.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  bool any = false;
  for (; pos < text.size() && StringTools::isDigit(text[pos]); ++pos) {
    any = true;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  if (!any) return std::nullopt;
  // Example: "-2147483648" keeps the capped magnitude 2147483648 and gives INT32_MIN;
  // "-9999999999" caps to the same value; "9999999999" gives 2147483648, which is clamped to
  // INT32_MAX below.
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace runtime
