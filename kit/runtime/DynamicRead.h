#pragma once
// Named readings of a dynamic value as a number, a flag or a text. Configuration,
// manifests and library descriptions arrive as dynamic values that may hold anything;
// each reading says once what it accepts, and callers say only what they fall back to.
//
// Whole numbers: an integer, or a finite number truncated toward zero. The strict
// readings (wholeOrNone, wholeOr, wholeInRangeOr) refuse a number whose integer part
// lies outside the 32-bit range; clampedWholeOr takes it to the nearest end instead.
// Nothing else (null, a flag, a text, a list, an object) reads as a whole number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace runtime {

// An integer, or a finite number whose integer part fits 32 bits (truncated toward
// zero); none for anything else.
std::optional<std::int32_t> wholeOrNone(const Dynamic& value) noexcept;
// wholeOrNone, or the fallback.
std::int32_t wholeOr(const Dynamic& value, std::int32_t fallback) noexcept;
// wholeOrNone when it lies in low..high (both included), else the fallback.
std::int32_t wholeInRangeOr(const Dynamic& value, std::int32_t fallback, std::int32_t low, std::int32_t high) noexcept;
// A number truncated toward zero and clamped to the 32-bit range (1e12 gives the
// largest integer); NaN and anything that is no number give the fallback.
std::int32_t clampedWholeOr(const Dynamic& value, std::int32_t fallback) noexcept;

// An integer or a number, as a double; none for anything else. NaN and the
// infinities are numbers too.
std::optional<double> numberOrNone(const Dynamic& value) noexcept;
// numberOrNone, or the fallback.
double numberOr(const Dynamic& value, double fallback) noexcept;
// A finite number in low..high (both included), else the fallback.
double finiteNumberInRangeOr(const Dynamic& value, double fallback, double low, double high) noexcept;

// A flag; anything else (1, "true") gives the fallback.
bool flagOr(const Dynamic& value, bool fallback) noexcept;

// A text; none for anything else.
std::optional<std::string> textOrNone(const Dynamic& value);

// The most printedOrNone gives for a list or object by default: a field that should
// hold a name (an id, a path, a type word) and holds a structure instead is never
// used as it stands, and a manifest may name one shared structure from every entry.
inline constexpr std::size_t kFieldPrintLimit = 1024;

// Any value taken as text, the way the runtime prints it: none for null, a text as
// itself (never cut), anything else in its printed form (see Dynamic::toString), a
// list or object cut after `limit` bytes and ended with "...".
std::optional<std::string> printedOrNone(const Dynamic& value, std::size_t limit = kFieldPrintLimit);

}  // namespace runtime
