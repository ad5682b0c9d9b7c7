#pragma once
// Walks a display list back to front for a renderer: each drawing comes with its
// matrix to target pixels and its colour transform on screen (both concatenated
// from the root down), and objects that must be composited as a whole (a blend
// mode, a mask) come wrapped in a layer. Hidden objects and objects serving as
// masks are not drawn; a mask is drawn into its layer's mask pass instead.

#include <unordered_set>

#include "openfl/display/BlendMode.h"
#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"

namespace openfl::display {
class Bitmap;
class DisplayObject;
class Graphics;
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
  void draw(const display::DisplayObject& object, const DrawState& parent);
  void drawOwn(const display::DisplayObject& object, const DrawState& state);
  void drawMask(const display::DisplayObject& mask);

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
