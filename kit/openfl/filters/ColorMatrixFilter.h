#pragma once
// A 4 by 5 colour matrix, row by row: the new red is
//   m[0] r + m[1] g + m[2] b + m[3] a + m[4]
// and likewise green (m[5..9]), blue (m[10..14]) and alpha (m[15..19]), on channels
// of 0 to 255 with the last column as an offset in channel units.

#include <array>
#include <memory>

#include "openfl/filters/BitmapFilter.h"

namespace openfl::filters {

class ColorMatrixFilter : public BitmapFilter {
 public:
  using Matrix = std::array<double, 20>;

  static constexpr Matrix identity = {1, 0, 0, 0, 0,  //
                                      0, 1, 0, 0, 0,  //
                                      0, 0, 1, 0, 0,  //
                                      0, 0, 0, 1, 0};

  Matrix matrix = identity;

  ColorMatrixFilter() = default;
  explicit ColorMatrixFilter(const Matrix& matrix);

  std::shared_ptr<BitmapFilter> clone() const override;

  bool operator==(const ColorMatrixFilter& other) const;
};

}  // namespace openfl::filters
