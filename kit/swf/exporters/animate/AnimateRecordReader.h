#pragma once
// Reads the records of an Animate library description (already read as JSON) into
// symbols, frames, command lists and filter lists.
//
// Values are read leniently where the format says how: a missing or non-number
// integer is 0, a fraction is truncated, true is 1. What the format calls malformed,
// and what no exporter can produce (numbers that are not finite, transforms beyond
// the fixed-point range of the exporter's own format, more frames than a timeline
// holds), raises a runtime::Error whose text says what and where.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"
#include "runtime/Dynamic.h"
#include "swf/exporters/animate/AnimateFilter.h"
#include "swf/exporters/animate/AnimateShapeCommand.h"

namespace swf::exporters::animate {

class AnimateSymbol;
class AnimateSpriteSymbol;

class AnimateRecordReader {
 public:
  // A timeline's frame count is a 16-bit number in the exporter's format.
  static constexpr std::size_t kMaxFrames = 65535;
  // Matrix a, b, c and d are 16.16 fixed-point numbers in the exporter's format.
  static constexpr double kMaxScale = 32768;
  // Lengths in twips are 32-bit numbers in the exporter's format.
  static constexpr double kMaxTwips = 2147483647.0;

  // --- values ---
  // An integer: a number truncated toward zero (clamped to the 32-bit range, NaN 0),
  // true 1, false 0, anything else (text, null, array, object) 0.
  static int integer(const runtime::Dynamic& value);
  // A colour: an integer taken modulo 2^32, so 0xFF000000 written as 4278190080 keeps
  // its top byte.
  static std::uint32_t color(const runtime::Dynamic& value);
  // A number as written (0 for anything else); a value that is not finite raises,
  // naming `what`.
  static double number(const runtime::Dynamic& value, const std::string& what);
  // A text; none for null or a missing member; any other value in its text form (a
  // list or object cut, see runtime::printedOrNone).
  static std::optional<std::string> text(const runtime::Dynamic* value);
  // true or false; none for anything else.
  static std::optional<bool> flag(const runtime::Dynamic* value);

  // --- encodings ---
  // [a, b, c, d, tx, ty]: tx and ty truncated to whole twips and divided by 20;
  // missing elements 0. None for a missing or null value.
  static std::optional<openfl::geom::Matrix> matrix(const runtime::Dynamic* value, const std::string& where);
  // 8 numbers divided by 20: multipliers red, green, blue, alpha, then the offsets.
  static std::optional<openfl::geom::ColorTransform> colorTransform(const runtime::Dynamic* value,
                                                                    const std::string& where);
  static AnimateCommandList commands(const runtime::Dynamic& list, const std::string& where);
  // None for a missing or null list.
  static std::optional<std::vector<AnimateFilter>> filters(const runtime::Dynamic* list, const std::string& where);

  // --- records ---
  // The symbol of a "symbols" element; null for a null element or a type outside 0 to 6.
  static std::shared_ptr<AnimateSymbol> symbol(const runtime::Dynamic& record);
  // A sprite record (also a button's state); null for a null record.
  static std::shared_ptr<AnimateSpriteSymbol> sprite(const runtime::Dynamic& record);
};

}  // namespace swf::exporters::animate
