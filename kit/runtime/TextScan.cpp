/*
 * utf8SequenceLength checks one UTF-8 sequence. characterLength and characterIndex count
 * characters on top of it, taking a bad byte as one character. appendUtf8 encodes a code point.
 * decimalOverflowsUpward finds the decimal magnitude of a number's text to tell a huge
 * out-of-range value from a tiny one.
 */
#include "runtime/TextScan.h"

#include <cstdint>

#include "runtime/StringTools.h"

namespace runtime::detail {

std::size_t utf8SequenceLength(const char* p, const char* end) noexcept {
  const std::size_t available = static_cast<std::size_t>(end - p);
  // A byte past the end reads as 0x100, which fails every range test, so a sequence cut off by end
  // gives 0 instead of reading beyond it.
  auto byte = [&](std::size_t i) -> unsigned { return i < available ? static_cast<unsigned char>(p[i]) : 0x100u; };
  auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    const unsigned b = byte(i);
    return b >= low && b <= high;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;  // no UTF-16 surrogates
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

void appendUtf8(std::string& out, char32_t code) {
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = U'\uFFFD';
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

std::size_t characterLength(const char* p, const char* end) noexcept {
  const std::size_t length = utf8SequenceLength(p, end);
  return length == 0 ? 1 : length;
}

std::size_t characterIndex(const char* begin, const char* at) noexcept {
  std::size_t index = 0;
  // Each step advances at least one byte, so the loop ends. A sequence is judged only up to at, so
  // one that runs past at counts each of its bytes singly.
  for (const char* p = begin; p < at; p += characterLength(p, at)) ++index;
  return index;
}

bool decimalOverflowsUpward(std::string_view number) noexcept {
  std::size_t i = 0;
  std::int64_t place = 0;  // decimal exponent of the first non-zero digit
  bool found = false;
  std::int64_t integerDigits = 0;
  for (; i < number.size() && StringTools::isDigit(number[i]); ++i) {
    if (!found && number[i] != '0') found = true;
    if (found) ++integerDigits;
  }
  if (found) {
    // Example: "123.4" has three integer digits, so place is 2; "0.004e5" has no non-zero integer
    // digit and stops at the 4 with place -3, so with exponent 5 the sum is 2.
    place = integerDigits - 1;
  } else if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && StringTools::isDigit(number[i]); ++i) {
      --place;
      if (number[i] != '0') break;
    }
  }
  const std::size_t e = number.find_first_of("eE");
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t j = e + 1;
    bool negative = false;
    if (j < number.size() && (number[j] == '+' || number[j] == '-')) negative = number[j++] == '-';
    // Capped far beyond any text's length (which bounds `place`) yet safe from overflow.
    constexpr std::int64_t kCap = std::int64_t{1} << 58;
    for (; j < number.size() && StringTools::isDigit(number[j]); ++j) {
      if (exponent < kCap) exponent = exponent * 10 + (number[j] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // A sum of 0 or more puts the first significant digit at 10^0 or above, so a value out of double
  // range with that sum can only be too large.
  return place + exponent >= 0;
}

}  // namespace runtime::detail
