#pragma once
// A display object's matrix and colour transform seen together, with the
// concatenated forms that take them to the stage. A view: it reads and writes the
// object it was taken from, which must outlive it.

#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"

namespace openfl::display {
class DisplayObject;
}

namespace openfl::geom {

class Transform {
 public:
  explicit Transform(display::DisplayObject& object) : object_(&object) {}

  Matrix matrix() const;
  void setMatrix(const Matrix& matrix);
  ColorTransform colorTransform() const;
  void setColorTransform(const ColorTransform& colorTransform);
  Matrix concatenatedMatrix() const;
  ColorTransform concatenatedColorTransform() const;

 private:
  display::DisplayObject* object_;
};

}  // namespace openfl::geom
