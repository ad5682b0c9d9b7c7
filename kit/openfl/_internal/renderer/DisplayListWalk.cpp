#include "openfl/_internal/renderer/DisplayListWalk.h"

#include <cmath>

#include "openfl/display/Bitmap.h"
#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Sprite.h"
#include "openfl/text/StaticText.h"
#include "openfl/text/TextField.h"

namespace openfl::_internal::renderer {

using display::BlendMode;
using display::DisplayObject;

void DisplayListWalk::walk(const DisplayObject& root, const geom::Matrix& device, DisplayListDrawer& drawer) {
  DisplayListWalk walk(root, device, drawer);
  walk.collectMasks(root);
  walk.draw(root, DrawState{device, {}, walk.deviceScale_});
}

DisplayListWalk::DisplayListWalk(const DisplayObject& root, const geom::Matrix& device, DisplayListDrawer& drawer)
    : root_(root),
      device_(device),
      deviceScale_(std::sqrt(std::abs(device.a * device.d - device.b * device.c))),
      drawer_(drawer) {}

void DisplayListWalk::collectMasks(const DisplayObject& object) {
  if (object.mask) masks_.insert(object.mask.get());
  if (auto* container = object.asContainer()) {
    for (const auto& child : container->children()) collectMasks(*child);
  }
  if (auto* button = dynamic_cast<const display::SimpleButton*>(&object)) {
    if (auto state = button->currentState()) collectMasks(*state);
  }
}

void DisplayListWalk::draw(const DisplayObject& object, const DrawState& parent) {
  if (!drawingMask_ && (!object.visible || masks_.count(&object))) return;
  DrawState state = parent;
  state.matrix = object.matrix();
  state.matrix.concat(parent.matrix);
  if (!drawingMask_) {
    state.colorTransform = parent.colorTransform;
    state.colorTransform.concat(object.colorTransform());
  }

  // A mask that is itself hidden or gone from the list still masks: it is drawn from
  // wherever it stands. A mask masking itself would never end.
  const bool masked = !drawingMask_ && object.mask && object.mask.get() != &object;
  const bool layered = !drawingMask_ && (masked || (object.blendMode != BlendMode::NORMAL));
  if (layered) drawer_.beginLayer(object.blendMode, masked);
  drawOwn(object, state);
  if (auto* container = object.asContainer()) {
    for (const auto& child : container->children()) draw(*child, state);
  }
  if (auto* button = dynamic_cast<const display::SimpleButton*>(&object)) {
    // The state is not a child: it stands in the button's space.
    if (auto current = button->currentState()) draw(*current, state);
  }
  if (masked) {
    drawer_.beginMask();
    drawMask(*object.mask);
  }
  if (layered) drawer_.endLayer(object.blendMode, masked);
}

void DisplayListWalk::drawOwn(const DisplayObject& object, const DrawState& state) {
  if (!drawingMask_ && !showsAnything(state.colorTransform)) return;
  if (auto* shape = dynamic_cast<const display::Shape*>(&object)) {
    drawer_.drawGraphics(shape->graphics(), state);
  } else if (auto* sprite = dynamic_cast<const display::Sprite*>(&object)) {
    drawer_.drawGraphics(sprite->graphics(), state);
  } else if (auto* bitmap = dynamic_cast<const display::Bitmap*>(&object)) {
    if (bitmap->bitmapData) drawer_.drawBitmap(*bitmap, state);
  } else if (auto* field = dynamic_cast<const text::TextField*>(&object)) {
    drawer_.drawTextField(*field, state);
  } else if (auto* staticText = dynamic_cast<const text::StaticText*>(&object)) {
    drawer_.drawGraphics(staticText->graphics(), state);
  }
}

void DisplayListWalk::drawMask(const DisplayObject& mask) {
  // The mask's own place: its parents' matrices up to the walk's root's parent.
  geom::Matrix parents;
  const DisplayObject* stop = root_.parent();
  for (const DisplayObject* at = mask.parent(); at && at != stop; at = at->parent()) parents.concat(at->matrix());
  parents.concat(device_);
  const bool outer = drawingMask_;
  drawingMask_ = true;
  draw(mask, DrawState{parents, {}, deviceScale_});
  drawingMask_ = outer;
}

}  // namespace openfl::_internal::renderer
