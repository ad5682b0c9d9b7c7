#pragma once
// Scanning helpers the JSON and serialisation readers share, and the one UTF-8
// encoder of the kit.

#include <cstddef>
#include <string>
#include <string_view>

namespace runtime::detail {

// Length of the well-formed UTF-8 sequence starting at `p` (before `end`), or 0 when
// there is none: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(const char* p, const char* end) noexcept;

// Appends the UTF-8 form of `code`; a surrogate or a value past U+10FFFF, which has
// none, is written as U+FFFD.
void appendUtf8(std::string& out, char32_t code);

// Length in bytes of the character starting at `p` (before `end`): a well-formed
// UTF-8 sequence, or else one byte, which counts as a character of its own.
std::size_t characterLength(const char* p, const char* end) noexcept;

// The number of characters (as characterLength counts them) from `begin` to `at`.
// Readers stay byte-based and count characters only where a text says so: "y"
// lengths and the positions in error messages.
std::size_t characterIndex(const char* begin, const char* at) noexcept;

// Which way a decimal beyond a double's range went: true when its magnitude is
// huge, false when it is tiny. `number` is its text without the sign: digits, an
// optional "." and digits, an optional exponent.
bool decimalOverflowsUpward(std::string_view number) noexcept;

}  // namespace runtime::detail
