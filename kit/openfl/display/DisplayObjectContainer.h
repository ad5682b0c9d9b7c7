#pragma once
// A display object with children, drawn in order (the last on top). A child has one
// parent: adding it somewhere takes it from where it was. Adding and removing send
// "added"/"removed" to the child (they bubble) and, when the container is on the
// stage, "addedToStage"/"removedFromStage" to the child and each of its descendants.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "openfl/display/InteractiveObject.h"

namespace openfl::display {

class DisplayObjectContainer : public InteractiveObject {
 public:
  DisplayObjectContainer();
  ~DisplayObjectContainer() override;

  // When false, mouse input on any child targets this container instead.
  bool mouseChildren = true;

  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  // On top. Raises for a null child or for this container or one of its ancestors.
  std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
  // At index 0..numChildren ("Invalid index position " + index otherwise).
  std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
  // Raises when the object is not a child of this container.
  std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
  // Null when out of range.
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  // Children begin..end inclusive, clipped to the children there are.
  void removeChildren(int beginIndex = 0, int endIndex = INT_MAX);
  // Null when out of range.
  std::shared_ptr<DisplayObject> getChildAt(int index) const;
  std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
  // -1 when the object is not a child of this container.
  int getChildIndex(const DisplayObject* child) const;
  // Moves a child to 0..numChildren-1; a non-child or an index outside is ignored.
  void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
  // Whether the object is this container or within it at any depth.
  bool contains(const DisplayObject* object) const;

  geom::Rectangle localBounds() const override;
  bool hitTestLocal(double localX, double localY, bool shape) const override;

 private:
  friend class Stage;

  void setStage(Stage* stage) override;
  // "addedToStage" or "removedFromStage" to the object and every descendant, parents first.
  static void announceStage(DisplayObject& object, const char* type);

  std::vector<std::shared_ptr<DisplayObject>> children_;
};

}  // namespace openfl::display
