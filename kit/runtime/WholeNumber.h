#pragma once
// A dynamic value taken as a whole number, the way the movie's code reads a size.

#include <cstdint>

#include "runtime/Dynamic.h"

namespace runtime {

// Int: itself. Float: truncated toward zero (800.9 -> 800, -0.5 -> 0); NaN gives 0
// and values beyond the 32-bit range give the nearest end of the range. Text: its
// leading decimal integer after leading white space (codes 9-13, 32), with an
// optional sign ("600px" -> 600); no digits give 0, overflow the nearest end of the
// range. true 1, false 0. Null, arrays and objects give 0.
std::int32_t toWholeNumber(const Dynamic& value) noexcept;

}  // namespace runtime
