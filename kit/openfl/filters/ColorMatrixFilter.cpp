/*
 * Wraps the twenty-entry colour matrix; clone copies it, and equality compares all twenty entries
 * in order.
 */
#include "openfl/filters/ColorMatrixFilter.h"

namespace openfl::filters {

ColorMatrixFilter::ColorMatrixFilter(const Matrix& matrix) : matrix(matrix) {}

std::shared_ptr<BitmapFilter> ColorMatrixFilter::clone() const { return std::make_shared<ColorMatrixFilter>(*this); }

bool ColorMatrixFilter::operator==(const ColorMatrixFilter& other) const { return matrix == other.matrix; }

}  // namespace openfl::filters
