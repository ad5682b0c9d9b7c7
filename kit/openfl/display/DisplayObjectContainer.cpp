/*
 * Holds children as shared pointers in draw order and keeps each child's raw parent and stage
 * pointers in step with that list. Adding and removing change the list, count a DisplayRevision,
 * and dispatch events to the child. After each dispatch the code checks again where the child's
 * parent points, because a listener may already have moved the child. announceStage walks a
 * subtree over copies of the child lists. Bounds and hit tests recurse through each child's own
 * matrix.
 */
#include "openfl/display/DisplayObjectContainer.h"

#include <algorithm>

#include "openfl/display/DisplayRevision.h"
#include "runtime/Error.h"

namespace openfl::display {

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children held elsewhere outlive their parent: they must not point back at it.
  for (const auto& child : children_) {
    // The parent pointer is raw, so a child that outlives this container must have it cleared,
    // along with the stage of the child's whole subtree.
    child->parent_ = nullptr;
    child->setStage(nullptr);
  }
}

void DisplayObjectContainer::setStage(Stage* stage) {
  DisplayObject::setStage(stage);
  // Containers override setStage, so one call reaches every descendant at any depth.
  for (const auto& child : children_) child->setStage(stage);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!child) throw runtime::Error("Parameter child must be non-null.");
  if (index < 0 || index > numChildren()) throw runtime::Error("Invalid index position " + std::to_string(index));
  // A cycle in the tree would make every walk of it endless.
  auto* container = child->asContainer();
  // contains walks up from this container, so it is true when the child is this container itself
  // or any of its ancestors.
  if (container && container->contains(this)) {
    throw runtime::Error(
        "An object cannot be added as a child of itself or one of its children (or children's children, etc.).");
  }

  // Re-adding a present child only moves it, without events. After the erase the list is one
  // shorter, so an index equal to the old count is clamped to the end.
  if (child->parent_ == this) {
    children_.erase(std::find(children_.begin(), children_.end(), child));
    children_.insert(children_.begin() + std::min(index, numChildren()), child);
    DisplayRevision::changed();
    return child;
  }
  // removeChild dispatches "removed" and perhaps "removedFromStage", and listeners may then change
  // this container.
  if (child->parent_) child->parent_->removeChild(child);

  // A listener of the removal may have changed this container meanwhile.
  children_.insert(children_.begin() + std::min(index, numChildren()), child);
  DisplayRevision::changed();
  // Parent and stage are set before "added" is dispatched, so listeners see the child already in
  // place and on the stage.
  child->parent_ = this;
  child->setStage(stage());

  events::Event added(events::Event::ADDED, true);
  child->dispatchEvent(added);
  // Unless a listener of "added" has taken it away again.
  if (stage() && child->parent_ == this) announceStage(*child, events::Event::ADDED_TO_STAGE);
  return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child) {
  if (!child || child->parent_ != this) {
    throw runtime::Error("The supplied DisplayObject must be a child of the caller.");
  }
  // The local copy keeps the child alive through dispatch, even if a listener drops every other
  // owner.
  std::shared_ptr<DisplayObject> held = child;
  events::Event removed(events::Event::REMOVED, true);
  held->dispatchEvent(removed);
  // "removedFromStage" goes out while the child is still in the list and still has its stage; both
  // are cleared only afterwards.
  if (stage() && held->parent_ == this) announceStage(*held, events::Event::REMOVED_FROM_STAGE);
  // A listener may have moved it elsewhere already.
  if (held->parent_ == this) {
    children_.erase(std::find(children_.begin(), children_.end(), held));
    DisplayRevision::changed();
    held->parent_ = nullptr;
    held->setStage(nullptr);
  }
  return held;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  auto child = getChildAt(index);
  if (!child) return nullptr;
  return removeChild(child);
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
  beginIndex = std::max(beginIndex, 0);
  endIndex = std::min(endIndex, numChildren() - 1);
  // The count is fixed up front, and each removal at beginIndex shifts the next child into that
  // slot. With 5 children, (1, 3) removes index 1 three times and leaves the first and the last.
  // The size check stops the loop early if listeners empty the list.
  for (int count = endIndex - beginIndex + 1; count > 0 && beginIndex < numChildren(); --count) {
    removeChildAt(beginIndex);
  }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (const auto& child : children_) {
    if (child->name == name) return child;
  }
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
  int from = getChildIndex(child.get());
  // Because index is below the count before the erase, it is still a valid insertion point
  // afterwards.
  if (from < 0 || index < 0 || index >= numChildren() || from == index) return;
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, child);
  DisplayRevision::changed();
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
  // The walk starts at the object itself, so a container contains itself.
  for (const DisplayObject* at = object; at; at = at->parent()) {
    if (at == this) return true;
  }
  return false;
}

void DisplayObjectContainer::announceStage(DisplayObject& object, const char* type) {
  events::Event event(type);
  object.dispatchEvent(event);
  auto* container = object.asContainer();
  if (!container) return;
  // A listener may change the children; the ones there when the walk reaches them are told.
  std::vector<std::shared_ptr<DisplayObject>> children = container->children_;
  for (const auto& child : children) announceStage(*child, type);
}

geom::Rectangle DisplayObjectContainer::localBounds() const {
  geom::Rectangle bounds = ownBounds();
  // Each child's local bounds go through the child's own matrix into this space; hidden children
  // count too.
  for (const auto& child : children_) bounds = bounds.unionWith(child->matrix().transformRect(child->localBounds()));
  return bounds;
}

bool DisplayObjectContainer::hitTestLocal(double localX, double localY, bool shape) const {
  // Children are tried from topmost to bottommost, each with the point mapped through the inverse
  // of its matrix; the container's own drawing lies beneath them all and is tested last.
  for (auto at = children_.rbegin(); at != children_.rend(); ++at) {
    const DisplayObject& child = **at;
    if (!child.visible) continue;
    geom::Point inChild = child.matrix().inverted().transformPoint({localX, localY});
    if (child.hitTestLocal(inChild.x, inChild.y, shape)) return true;
  }
  return hitTestOwn(localX, localY, shape);
}

}  // namespace openfl::display
