/*
 * Keeps a display object's placement as one matrix whose translation holds x and y, while scale
 * and rotation are also stored on their own so they read back as they were set. The setters
 * rebuild the matrix's linear part from those stored values and bump DisplayRevision only when
 * something really changes. Concatenated matrices and colour transforms are built by walking the
 * raw parent pointers up to the root. Bounds, hit tests and point conversions all go through those
 * concatenated matrices.
 */
#include "openfl/display/DisplayObject.h"

#include <cmath>
#include <numbers>

#include "openfl/display/DisplayObjectContainer.h"

namespace openfl::display {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Rotations are kept in -180..180 as the kit's users read them back.
double normalisedDegrees(double degrees) {
  // fmod keeps the sign of its argument, so the result lies in -360..360 before folding: 540 gives
  // 180, which stays; 270 becomes -90; -450 gives -90.
  double turned = std::fmod(degrees, 360.0);
  if (turned > 180) turned -= 360;
  if (turned < -180) turned += 360;
  return turned;
}
}  // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

events::EventDispatcher* DisplayObject::eventParent() const { return parent_; }

void DisplayObject::setStage(Stage* stage) { stage_ = stage; }

void DisplayObject::setX(double x) {
  if (matrix_.tx == x) return;
  matrix_.tx = x;
  DisplayRevision::changed();
}

void DisplayObject::setY(double y) {
  if (matrix_.ty == y) return;
  matrix_.ty = y;
  DisplayRevision::changed();
}

void DisplayObject::setScaleX(double scale) {
  scaleX_ = scale;
  composeMatrix();
}

void DisplayObject::setScaleY(double scale) {
  scaleY_ = scale;
  composeMatrix();
}

void DisplayObject::setRotation(double degrees) {
  rotation_ = normalisedDegrees(degrees);
  composeMatrix();
}

void DisplayObject::composeMatrix() {
  // Only a, b, c and d are rebuilt; tx and ty are kept from the current matrix. For rotation 90
  // and both scales 2, a and d become about 0, b becomes 2 and c becomes -2.
  double radians = rotation_ / kDegrees;
  double cs = std::cos(radians), sn = std::sin(radians);
  geom::Matrix composed = matrix_;
  composed.a = cs * scaleX_;
  composed.b = sn * scaleX_;
  composed.c = -sn * scaleY_;
  composed.d = cs * scaleY_;
  // Setting a scale or rotation to the value it already had produces an equal matrix, and no
  // revision is counted.
  if (composed == matrix_) return;
  matrix_ = composed;
  DisplayRevision::changed();
}

void DisplayObject::setMatrix(const geom::Matrix& matrix) {
  // Timelines set the matrix of every object each frame they apply a record.
  if (matrix_ != matrix) DisplayRevision::changed();
  matrix_ = matrix;
  // The scales are the lengths of the matrix columns: a = 3 and b = 4 give scaleX 5.
  scaleX_ = std::hypot(matrix.a, matrix.b);
  scaleY_ = std::hypot(matrix.c, matrix.d);
  // A mirrored matrix reads as a negative vertical scale.
  if (matrix.determinant() < 0) scaleY_ = -scaleY_;
  // When a and b are both 0 the angle is undefined, so the previous rotation is kept.
  if (matrix.a != 0 || matrix.b != 0) rotation_ = normalisedDegrees(std::atan2(matrix.b, matrix.a) * kDegrees);
}

void DisplayObject::setAlpha(double alpha) {
  // A NaN alpha becomes 0 rather than being passed to clamp.
  double clamped = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
  if (colorTransform_.alphaMultiplier == clamped) return;
  colorTransform_.alphaMultiplier = clamped;
  DisplayRevision::changed();
}

void DisplayObject::setColorTransform(const geom::ColorTransform& colorTransform) {
  if (colorTransform_ == colorTransform) return;
  colorTransform_ = colorTransform;
  DisplayRevision::changed();
}

geom::Transform DisplayObject::transform() { return geom::Transform(*this); }

geom::Matrix DisplayObject::concatenatedMatrix() const {
  geom::Matrix result = matrix_;
  // The ancestors' matrices are folded in one after another, from the direct parent up to the
  // root.
  for (const DisplayObject* at = parent_; at; at = at->parent_) result.concat(at->matrix_);
  return result;
}

geom::ColorTransform DisplayObject::concatenatedColorTransform() const {
  geom::ColorTransform result = colorTransform_;
  for (const DisplayObject* at = parent_; at; at = at->parent_) {
    // Each ancestor's transform takes in the result gathered so far, so the outermost transform
    // ends up wrapping all the inner ones.
    geom::ColorTransform outer = at->colorTransform_;
    outer.concat(result);
    result = outer;
  }
  return result;
}

geom::Rectangle DisplayObject::localBounds() const { return ownBounds(); }

// The local box is mapped through the object's own matrix, so a rotated object reports its
// axis-aligned box in the parent's space.
double DisplayObject::width() const { return matrix_.transformRect(localBounds()).width; }
double DisplayObject::height() const { return matrix_.transformRect(localBounds()).height; }

void DisplayObject::setWidth(double width) {
  double local = localBounds().width;
  // Nothing drawn: there is nothing to stretch.
  if (local == 0) return;
  // Only the scale changes, not the rotation: a drawing 50 wide asked to be 200 gets scaleX 4.
  setScaleX(width / local);
}

void DisplayObject::setHeight(double height) {
  double local = localBounds().height;
  if (local == 0) return;
  setScaleY(height / local);
}

geom::Rectangle DisplayObject::getBounds(const DisplayObject* targetCoordinateSpace) const {
  geom::Matrix toTarget = concatenatedMatrix();
  // With a target, the bounds go up to the root and then back down through the inverse of the
  // target's concatenated matrix.
  if (targetCoordinateSpace) toTarget.concat(targetCoordinateSpace->concatenatedMatrix().inverted());
  return toTarget.transformRect(localBounds());
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
  // Without shapeFlag the point is tested against the bounds in root space; with it, the point is
  // taken into local space and tested on drawn shapes.
  if (!shapeFlag) return getBounds(nullptr).contains(x, y);
  geom::Point local = globalToLocal({x, y});
  return hitTestLocal(local.x, local.y, true);
}

bool DisplayObject::hitTestLocal(double localX, double localY, bool shape) const {
  return hitTestOwn(localX, localY, shape);
}

geom::Point DisplayObject::localToGlobal(const geom::Point& point) const {
  return concatenatedMatrix().transformPoint(point);
}

geom::Point DisplayObject::globalToLocal(const geom::Point& point) const {
  return concatenatedMatrix().inverted().transformPoint(point);
}

}  // namespace openfl::display
