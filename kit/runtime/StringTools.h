#pragma once
// The runtime's text tools as the movie's code uses them.

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class StringTools {
 public:
  // True for the characters trim removes: codes 9 to 13 and 32.
  static bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
  // The value of a hexadecimal digit of either case, or -1.
  static int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // The text without the spaces (isSpace) at either end; nothing inside changes.
  static std::string_view trim(std::string_view text) noexcept;
  // The pieces between the separators, separators dropped. An empty text gives one
  // empty piece; two separators in a row give an empty piece between them.
  static std::vector<std::string_view> split(std::string_view text, std::string_view separator);
};

}  // namespace runtime
