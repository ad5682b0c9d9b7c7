#pragma once
// Anything on the display list: its own placement (position, scale, rotation, or a
// whole matrix), colour transform, visibility and drawing options, and its place in
// the tree (parent, stage). A display object holds only its own state; a renderer
// walks the tree from the stage and reads these. Every change of what it shows
// counts in DisplayRevision, so a stage with nothing new to show draws nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/display/BlendMode.h"
#include "openfl/display/Watched.h"
#include "openfl/events/EventDispatcher.h"
#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"
#include "openfl/geom/Point.h"
#include "openfl/geom/Rectangle.h"
#include "openfl/geom/Transform.h"

namespace openfl::filters {
class BitmapFilter;
}

namespace openfl::display {

class DisplayObjectContainer;
class MovieClip;
class SimpleButton;
class Stage;

class DisplayObject : public events::EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  std::string name;
  // Drawn and hit only when visible; hidden objects still get "enterFrame" and play.
  Watched<bool> visible = true;
  Watched<bool> cacheAsBitmap = false;
  Watched<BlendMode> blendMode = BlendMode::NORMAL;
  // Changed by assigning a whole new list.
  Watched<std::vector<std::shared_ptr<filters::BitmapFilter>>> filters;
  // Only the areas this object covers of the mask are shown.
  Watched<std::shared_ptr<DisplayObject>> mask;
  Watched<std::optional<geom::Rectangle>> scale9Grid;

  DisplayObjectContainer* parent() const { return parent_; }
  // The stage this object is on through its parents; null while off the list.
  Stage* stage() const { return stage_; }

  double x() const { return matrix_.tx; }
  double y() const { return matrix_.ty; }
  void setX(double x);
  void setY(double y);
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double scale);
  void setScaleY(double scale);
  // Degrees clockwise, kept in -180..180.
  double rotation() const { return rotation_; }
  void setRotation(double degrees);
  // 0..1: values outside are clamped.
  double alpha() const { return colorTransform_.alphaMultiplier; }
  void setAlpha(double alpha);

  // The matrix and colour transform, read and written together.
  geom::Transform transform();
  const geom::Matrix& matrix() const { return matrix_; }
  void setMatrix(const geom::Matrix& matrix);
  const geom::ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const geom::ColorTransform& colorTransform);
  // Local space to the stage's (or to the root's, off the list).
  geom::Matrix concatenatedMatrix() const;
  geom::ColorTransform concatenatedColorTransform() const;

  // Size in the parent's space, covering this object's drawing and all its children
  // (hidden ones too). Setting it scales the object; kinds with a box of their own
  // (text fields) resize the box instead.
  virtual double width() const;
  virtual double height() const;
  virtual void setWidth(double width);
  virtual void setHeight(double height);

  // Bounds of the drawing and all children in the target's space (null: the root's).
  geom::Rectangle getBounds(const DisplayObject* targetCoordinateSpace) const;
  // Whether the stage point is within the bounds, or with shapeFlag on a drawn area.
  bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
  geom::Point localToGlobal(const geom::Point& point) const;
  geom::Point globalToLocal(const geom::Point& point) const;

  // The object as a container or a movie clip, else null: walks over the whole list
  // (each frame, each draw) ask this instead of a dynamic_cast.
  virtual DisplayObjectContainer* asContainer() { return nullptr; }
  virtual const DisplayObjectContainer* asContainer() const { return nullptr; }
  virtual MovieClip* asMovieClip() { return nullptr; }
  virtual SimpleButton* asSimpleButton() { return nullptr; }
  virtual const SimpleButton* asSimpleButton() const { return nullptr; }

  // Bounds in local space: own drawing and children, hidden or not.
  virtual geom::Rectangle localBounds() const;
  // Whether the local point is on this object's own drawing (children aside), by its
  // drawn shape or only its bounds.
  virtual bool hitTestOwn(double localX, double localY, bool shape) const { return false; }
  // Whether the local point is on this object or a visible child, by shape or bounds.
  virtual bool hitTestLocal(double localX, double localY, bool shape) const;
  // Bounds of the object's own drawing in local space; empty when it draws nothing.
  virtual geom::Rectangle ownBounds() const { return {}; }

 protected:
  events::EventDispatcher* eventParent() const override;

 private:
  friend class DisplayObjectContainer;
  friend class SimpleButton;
  friend class Stage;

  // The matrix from scale, rotation and the position kept.
  void composeMatrix();
  // Tells this object (and a container its children) which stage it is on now.
  virtual void setStage(Stage* stage);

  DisplayObjectContainer* parent_ = nullptr;
  Stage* stage_ = nullptr;
  geom::Matrix matrix_;
  double scaleX_ = 1;
  double scaleY_ = 1;
  double rotation_ = 0;
  geom::ColorTransform colorTransform_;
};

}  // namespace openfl::display
