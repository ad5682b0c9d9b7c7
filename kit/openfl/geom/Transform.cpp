/*
 * Forwards every matrix and colour-transform read and write to the display object the view was
 * made from; the view holds only a pointer to it, so each read returns the object's current
 * values.
 */
#include "openfl/geom/Transform.h"

#include "openfl/display/DisplayObject.h"

namespace openfl::geom {

Matrix Transform::matrix() const { return object_->matrix(); }
void Transform::setMatrix(const Matrix& matrix) { object_->setMatrix(matrix); }
ColorTransform Transform::colorTransform() const { return object_->colorTransform(); }
void Transform::setColorTransform(const ColorTransform& colorTransform) { object_->setColorTransform(colorTransform); }
Matrix Transform::concatenatedMatrix() const { return object_->concatenatedMatrix(); }
ColorTransform Transform::concatenatedColorTransform() const { return object_->concatenatedColorTransform(); }

}  // namespace openfl::geom
