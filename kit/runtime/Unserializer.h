#pragma once
// Reader of the runtime's serialisation text format (the text form of a manifest's
// "assets"): one value per text, characters after it ignored.
//
// Markers read: n t f z i d k m p y R a (with "u" null runs) o r. The markers of
// typed objects, enumerations, maps, byte blocks, dates, exceptions and class
// references are not read: they fail as "Invalid char".
//
// Choices where the format leaves room:
// - Positions and "y" lengths count characters (code points), not bytes: a writer
//   percent-encodes non-ASCII characters, but a hand-written text may hold them raw.
//   A byte that starts no well-formed UTF-8 sequence counts as one character.
// - A "%" not followed by two hex digits stands for itself. Decoded bytes that are not
//   valid UTF-8 become U+FFFD, so every text handed out is valid UTF-8.
// - "i", "d" and "u" need their digits, and an "i" must fit 32 bits; otherwise the
//   character where the reading stopped is reported as "Invalid char".
// - An "r" may only name a list or object that is already closed. A reference to one
//   that is still being read (which would make a value contain itself) fails with
//   "Invalid reference": a cycle would never be freed.
// - Open lists and objects nest at most kMaxDepth levels ("Nesting too deep at
//   position N"), since each opener costs far more memory than its character; "r"
//   references add no levels (nothing walks a value recursively). "u" runs may add at
//   most kMaxNullElements nulls per text ("Too many null elements at position N"),
//   since a few characters could otherwise ask for gigabytes.

#include <cstddef>
#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Unserializer {
 public:
  static constexpr std::size_t kMaxDepth = 1000;
  static constexpr std::size_t kMaxNullElements = std::size_t{1} << 20;

  // Reads the one value the text holds; raises runtime::Error with the format's
  // error texts: "Invalid char " + character + " at position " + position (the
  // character is empty at the end of the text), "Invalid string length",
  // "Invalid string reference", "Invalid reference", "Invalid object key",
  // "Invalid object", and the two limit texts above.
  static Dynamic run(std::string_view text);
};

}  // namespace runtime
