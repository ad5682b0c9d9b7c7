#pragma once
// Walks a display list back to front for a renderer: each drawing comes with its
// matrix to target pixels and its colour transform on screen (both concatenated
// from the root down), and objects that must be composited as a whole (a blend
// mode, a mask) come wrapped in a layer. Hidden objects and objects serving as
// masks are not drawn; a mask is drawn into its layer's mask pass instead. An object
// with filters or cacheAsBitmap comes as a filter group: one picture of it and its
// children that the drawer may filter and keep. A sprite's scale9Grid is applied
// here: drawers see its drawings already mapped.

#include <cstdint>
#include <unordered_set>

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/display/BlendMode.h"
#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::display {
class Bitmap;
class DisplayObject;
class Graphics;
class Sprite;
}  // namespace openfl::display
namespace openfl::text {
class TextField;
}

namespace openfl::_internal::renderer {

// Where a drawing goes: its local space to target pixels, and its colours.
struct DrawState {
  geom::Matrix matrix;
  geom::ColorTransform colorTransform;
  // How much the screen alone enlarges (the walk's device matrix): lines that keep
  // their thickness are this many pixels a unit.
  double deviceScale = 1;
};

// An object drawn as one picture before it is composited: the drawings between
// beginFilterGroup and endFilterGroup make it, then the plan's filters change it.
struct FilterGroup {
  const display::DisplayObject* object = nullptr;
  // The target pixels (whole) the picture covers: the object's bounds grown by the
  // filters' reach, cut to what can reach the target.
  geom::Rectangle bounds;
  FilterPlan plan;
  // Applied to the finished picture: the parents' colour transform (the object's own
  // one is already in the drawings inside).
  geom::ColorTransform colorTransform;
  // The object's matrix to target pixels: a picture kept from an earlier frame shows
  // the object at the same matrix and bounds, or, when it was whole, moved by the
  // change of the matrix's translation.
  geom::Matrix matrix;
  // The bounds hold all of the object and its filters' reach: nothing of it lay off
  // the target, so its picture is right wherever the object moves.
  bool whole = false;
  // The same non-zero key on a later frame means the same drawings inside the group
  // (relative to its matrix) and the same filters; 0: unknown, never reuse.
  std::uint64_t contentKey = 0;
};

// What a renderer does for each step of the walk.
class DisplayListDrawer {
 public:
  virtual ~DisplayListDrawer() = default;

  virtual void drawGraphics(const display::Graphics& graphics, const DrawState& state) = 0;
  virtual void drawBitmap(const display::Bitmap& bitmap, const DrawState& state) = 0;
  virtual void drawTextField(const text::TextField& field, const DrawState& state) = 0;

  // The drawings up to the matching endLayer go into a layer, composited then with
  // `mode`. A masked layer gets beginMask before its mask's drawings: only where
  // those cover is the layer shown.
  virtual void beginLayer(display::BlendMode mode, bool masked) = 0;
  virtual void beginMask() = 0;
  virtual void endLayer(display::BlendMode mode, bool masked) = 0;

  // Starts a filter group. False when the drawer still holds the group's finished
  // picture for its key, matrix and bounds: the walk then skips the drawings inside
  // and goes on with endFilterGroup at once.
  virtual bool beginFilterGroup(const FilterGroup& group) = 0;
  // Filters the group's picture and composites it under its colour transform.
  virtual void endFilterGroup(const FilterGroup& group) = 0;

  // The target's pixels: filter groups are cut to what can reach them.
  virtual geom::Rectangle targetArea() const = 0;
  // Whether the drawer keeps groups' pictures across frames: only then does the walk
  // work out their content keys (a walk of each group's whole subtree).
  virtual bool keepsGroups() const { return false; }
};

class DisplayListWalk {
 public:
  // Draws `root` (its own matrix and colour transform included) through `device`,
  // the root's parent space to target pixels.
  static void walk(const display::DisplayObject& root, const geom::Matrix& device, DisplayListDrawer& drawer);

  // Whether a drawing under this colour transform leaves anything to see.
  static bool showsAnything(const geom::ColorTransform& colorTransform) {
    return colorTransform.alphaMultiplier > 0 || colorTransform.alphaOffset > 0;
  }

 private:
  DisplayListWalk(const display::DisplayObject& root, const geom::Matrix& device, DisplayListDrawer& drawer);

  void collectMasks(const display::DisplayObject& object);
  bool isMask(const display::DisplayObject& object) const;
  void draw(const display::DisplayObject& object, const DrawState& parent);
  void drawContent(const display::DisplayObject& object, const DrawState& state);
  void drawOwn(const display::DisplayObject& object, const DrawState& state);
  // A sprite with a scale9Grid: its drawing and its plain shape children, mapped.
  void drawScale9(const display::Sprite& sprite, const DrawState& state);
  void drawMask(const display::DisplayObject& mask);
  // The group for `object` drawn at `state`; its bounds are empty when nothing of it
  // can reach the target.
  FilterGroup filterGroup(const display::DisplayObject& object, const DrawState& parent, const DrawState& state) const;
  // A key of everything `object` and its children draw, relative to its matrix; 0
  // when some of it cannot be keyed (text fields, which change without telling).
  std::uint64_t contentKey(const display::DisplayObject& object) const;

  const display::DisplayObject& root_;
  geom::Matrix device_;
  double deviceScale_;
  DisplayListDrawer& drawer_;
  // Objects some other object uses as its mask: drawn only as masks.
  std::unordered_set<const display::DisplayObject*> masks_;
  // Inside a mask's drawing: no layers, colours left alone, nested masks ignored.
  bool drawingMask_ = false;
};

}  // namespace openfl::_internal::renderer
