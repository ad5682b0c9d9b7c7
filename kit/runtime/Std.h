#pragma once
// The runtime's standard helpers that the kit and the movie's code share.

#include <cstdint>
#include <optional>
#include <string_view>

namespace runtime {

class Std {
 public:
  // Reads a 32-bit integer the runtime's way, or gives no number.
  //
  // - A text that starts with "0x" or "0X" is hexadecimal from its third character on,
  //   as far as the hex digits go. The value is taken as 32 bits, so 0x80000000 and up
  //   are negative; a value wider than 32 bits gives -1. No hex digit after the prefix
  //   ("0x", "0xZZ") gives no number. Only a text that starts with the prefix counts:
  //   a sign or white space before it makes the text decimal, so "-0x10" reads as 0.
  // - Anything else is decimal: leading white space (space, tab, LF, VT, FF, CR) is
  //   skipped, then one optional "+" or "-", then digits up to the first other
  //   character. Values beyond the 32-bit range are clamped to it. No digit gives no
  //   number.
  static std::optional<std::int32_t> parseInt(std::string_view text);
  // parseInt's decimal reading alone (no hexadecimal prefix): white space, an
  // optional sign, digits; clamped to the 32-bit range; no digit gives no number.
  static std::optional<std::int32_t> parseDecimal(std::string_view text) noexcept;
};

}  // namespace runtime
