#include "openfl/_internal/renderer/DisplayListWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "openfl/_internal/renderer/PixelSnap.h"
#include "openfl/_internal/renderer/Scale9Graphics.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Sprite.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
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
  } else if (auto* button = object.asSimpleButton()) {
    if (auto state = button->currentState()) collectMasks(*state);
  }
}

bool DisplayListWalk::isMask(const DisplayObject& object) const {
  // Most lists have no masks at all: no hashing then.
  return !masks_.empty() && masks_.count(&object) != 0;
}

void DisplayListWalk::draw(const DisplayObject& object, const DrawState& parent) {
  if (!drawingMask_ && (!object.visible || isMask(object))) return;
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
  const bool grouped = !drawingMask_ && (!object.filters.empty() || object.cacheAsBitmap);
  FilterGroup group;
  if (grouped) {
    group = filterGroup(object, parent, state);
    if (group.bounds.isEmpty() || !showsAnything(group.colorTransform)) return;
  }
  if (layered) drawer_.beginLayer(object.blendMode, masked);
  if (grouped) {
    // Inside the group only the object's own colour transform counts; the parents'
    // one tints the finished picture, filters included.
    DrawState inside = state;
    inside.colorTransform = object.colorTransform();
    if (drawer_.beginFilterGroup(group)) drawContent(object, inside);
    drawer_.endFilterGroup(group);
  } else {
    drawContent(object, state);
  }
  if (masked) {
    drawer_.beginMask();
    drawMask(*object.mask);
  }
  if (layered) drawer_.endLayer(object.blendMode, masked);
}

void DisplayListWalk::drawContent(const DisplayObject& object, const DrawState& state) {
  // The grid is looked at first: a cast for every object of every frame costs more
  // than the rest of the walk.
  if (object.scale9Grid) {
    if (auto* sprite = dynamic_cast<const display::Sprite*>(&object)) {
      drawScale9(*sprite, state);
      return;
    }
  }
  drawOwn(object, state);
  if (auto* container = object.asContainer()) {
    for (const auto& child : container->children()) draw(*child, state);
  } else if (auto* button = object.asSimpleButton()) {
    // The state is not a child: it stands in the button's space.
    if (auto current = button->currentState()) draw(*current, state);
  }
}

void DisplayListWalk::drawScale9(const display::Sprite& sprite, const DrawState& state) {
  const geom::Rectangle& grid = *sprite.scale9Grid;
  const geom::Rectangle bounds = sprite.localBounds();
  const geom::Matrix& own = sprite.matrix();
  const double scaleX = std::hypot(own.a, own.b);
  const double scaleY = std::hypot(own.c, own.d);
  if (drawingMask_ || showsAnything(state.colorTransform)) {
    auto mapped = Scale9Graphics::map(sprite.graphics(), {}, grid, bounds, scaleX, scaleY);
    drawer_.drawGraphics(mapped ? *mapped : sprite.graphics(), state);
  }
  for (const auto& child : sprite.children()) {
    // Shapes drawn straight on the sprite's timeline are its drawing too; anything
    // composited on its own (or nested deeper) keeps its usual scaling.
    auto* shape = dynamic_cast<const display::Shape*>(child.get());
    const bool plain = shape && !shape->mask && shape->blendMode == BlendMode::NORMAL && shape->filters.empty() &&
                       !shape->cacheAsBitmap;
    std::shared_ptr<const display::Graphics> mapped;
    if (plain) mapped = Scale9Graphics::map(shape->graphics(), shape->matrix(), grid, bounds, scaleX, scaleY);
    if (!mapped) {
      draw(*child, state);
      continue;
    }
    if (!drawingMask_ && (!shape->visible || isMask(*shape))) continue;
    DrawState shapeState = state;
    if (!drawingMask_) {
      shapeState.colorTransform.concat(shape->colorTransform());
      if (!showsAnything(shapeState.colorTransform)) continue;
    }
    drawer_.drawGraphics(*mapped, shapeState);
  }
}

FilterGroup DisplayListWalk::filterGroup(const DisplayObject& object, const DrawState& parent,
                                         const DrawState& state) const {
  FilterGroup group;
  group.object = &object;
  group.matrix = state.matrix;
  group.colorTransform = parent.colorTransform;
  const geom::Rectangle target = drawer_.targetArea();
  group.plan = FilterPlan::of(object.filters, deviceScale_, std::max(target.width, target.height));
  if (!state.matrix.isFinite()) return group;
  geom::Rectangle content = state.matrix.transformRect(object.localBounds());
  if (content.isEmpty() || !std::isfinite(content.x) || !std::isfinite(content.y) || !std::isfinite(content.right()) ||
      !std::isfinite(content.bottom())) {
    return group;
  }
  // Antialiased edges and hairlines reach a little past the exact bounds.
  content.inflate(2, 2);
  // Pixels farther from the target than the filters reach cannot change it.
  const int reach = std::max({group.plan.left(), group.plan.top(), group.plan.right(), group.plan.bottom()});
  geom::Rectangle reachable = target;
  reachable.inflate(reach, reach);
  const geom::Rectangle area = group.plan.grow(content).intersection(reachable);
  if (area.isEmpty()) return group;
  const double left = std::floor(area.x), top = std::floor(area.y);
  group.bounds = {left, top, std::ceil(area.right()) - left, std::ceil(area.bottom()) - top};
  group.whole = content.x >= target.x && content.y >= target.y && content.right() <= target.right() &&
                content.bottom() <= target.bottom();
  if (drawer_.keepsGroups()) group.contentKey = contentKey(object);
  return group;
}

namespace {

// FNV-1a over the bytes of the values fed in.
class KeyHash {
 public:
  template <typename T>
  KeyHash& add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001B3ull;
    return *this;
  }
  KeyHash& add(const geom::Matrix& m) { return add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty); }
  KeyHash& add(const geom::ColorTransform& c) {
    return add(c.redMultiplier)
        .add(c.greenMultiplier)
        .add(c.blueMultiplier)
        .add(c.alphaMultiplier)
        .add(c.redOffset)
        .add(c.greenOffset)
        .add(c.blueOffset)
        .add(c.alphaOffset);
  }
  std::uint64_t value() const { return hash_ ? hash_ : 1; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

void addFilters(KeyHash& key, const std::vector<std::shared_ptr<filters::BitmapFilter>>& list) {
  key.add(list.size());
  for (const auto& filter : list) {
    if (auto* blur = dynamic_cast<const filters::BlurFilter*>(filter.get())) {
      key.add(1).add(blur->blurX).add(blur->blurY).add(blur->quality);
    } else if (auto* shadow = dynamic_cast<const filters::DropShadowFilter*>(filter.get())) {
      key.add(2).add(shadow->distance).add(shadow->angle).add(shadow->color).add(shadow->alpha);
      key.add(shadow->blurX).add(shadow->blurY).add(shadow->strength).add(shadow->quality);
      key.add(shadow->inner).add(shadow->knockout).add(shadow->hideObject);
    } else if (auto* glow = dynamic_cast<const filters::GlowFilter*>(filter.get())) {
      key.add(3).add(glow->color).add(glow->alpha).add(glow->blurX).add(glow->blurY).add(glow->strength);
      key.add(glow->quality).add(glow->inner).add(glow->knockout);
    } else if (auto* matrix = dynamic_cast<const filters::ColorMatrixFilter*>(filter.get())) {
      key.add(4).add(matrix->matrix);
    } else {
      key.add(filter.get());
    }
  }
}

}  // namespace

std::uint64_t DisplayListWalk::contentKey(const DisplayObject& root) const {
  KeyHash key;
  bool keyed = true;
  // Masks can mask each other in a ring; each is keyed once.
  std::unordered_set<const DisplayObject*> masks;
  // The object's own matrix is the group's and compared apart; everything else that
  // decides the picture goes in, children in drawing order.
  auto visit = [&](auto&& self, const DisplayObject& object, bool isRoot) -> void {
    if (!keyed) return;
    key.add(&object);
    if (!isRoot) key.add(object.matrix()).add(object.visible).add(object.cacheAsBitmap).add(object.blendMode);
    key.add(object.colorTransform()).add(masks_.count(&object));
    addFilters(key, object.filters);
    key.add(object.scale9Grid.has_value());
    if (object.scale9Grid) key.add(*object.scale9Grid);
    if (object.mask && masks.insert(object.mask.get()).second) {
      // A mask may stand anywhere: where it stands is part of the picture.
      key.add(object.mask->concatenatedMatrix());
      self(self, *object.mask, false);
    }
    if (dynamic_cast<const text::TextField*>(&object)) {
      keyed = false;
    } else if (auto* shape = dynamic_cast<const display::Shape*>(&object)) {
      key.add(shape->graphics().version());
    } else if (auto* sprite = dynamic_cast<const display::Sprite*>(&object)) {
      key.add(sprite->graphics().version());
    } else if (auto* staticText = dynamic_cast<const text::StaticText*>(&object)) {
      key.add(staticText->graphics().version());
    } else if (auto* bitmap = dynamic_cast<const display::Bitmap*>(&object)) {
      key.add(bitmap->bitmapData.get()).add(bitmap->smoothing).add(bitmap->pixelSnapping);
      if (bitmap->bitmapData) key.add(bitmap->bitmapData->version());
    }
    if (auto* container = object.asContainer()) {
      key.add(container->children().size());
      for (const auto& child : container->children()) self(self, *child, false);
    }
    if (auto* button = object.asSimpleButton()) {
      if (auto current = button->currentState()) self(self, *current, false);
    }
  };
  visit(visit, root, true);
  // The filters' sizes in target pixels follow the device's scale.
  key.add(deviceScale_);
  return keyed ? key.value() : 0;
}

void DisplayListWalk::drawOwn(const DisplayObject& object, const DrawState& state) {
  if (!drawingMask_ && !showsAnything(state.colorTransform)) return;
  // Of the containers only sprites draw; asking that first spares the clips the
  // failed casts to every other kind.
  if (object.asContainer()) {
    if (auto* sprite = dynamic_cast<const display::Sprite*>(&object)) drawer_.drawGraphics(sprite->graphics(), state);
  } else if (auto* shape = dynamic_cast<const display::Shape*>(&object)) {
    drawer_.drawGraphics(shape->graphics(), state);
  } else if (auto* bitmap = dynamic_cast<const display::Bitmap*>(&object)) {
    if (bitmap->bitmapData) {
      DrawState snapped = state;
      snapped.matrix = PixelSnap::apply(bitmap->pixelSnapping, state.matrix);
      drawer_.drawBitmap(*bitmap, snapped);
    }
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
