#pragma once
// Draws a display-list walk onto a Cairo context: vectors through CairoGraphics at
// the full device transform, bitmaps as image sources, text through its layout.
// Cairo has no colour transforms, so a drawing under one goes into a group whose
// pixels are transformed before it is painted. Filter groups go through
// SoftwareFilters.

#include <cairo.h>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::_internal::renderer::software {

class CairoDisplayListDrawer final : public DisplayListDrawer {
 public:
  // Draws onto `context` (which must target an image surface); `bitmaps` keeps the
  // converted pictures across frames.
  CairoDisplayListDrawer(cairo_t* context, cairo::CairoBitmapCache& bitmaps);

  void drawGraphics(const display::Graphics& graphics, const DrawState& state) override;
  void drawBitmap(const display::Bitmap& bitmap, const DrawState& state) override;
  void drawTextField(const text::TextField& field, const DrawState& state) override;
  void beginLayer(display::BlendMode mode, bool masked) override;
  void beginMask() override;
  void endLayer(display::BlendMode mode, bool masked) override;
  // Filter groups are filtered on the CPU and redrawn every frame: a software frame
  // redraws everything anyway.
  bool beginFilterGroup(const FilterGroup& group) override;
  void endFilterGroup(const FilterGroup& group) override;
  geom::Rectangle targetArea() const override { return target_; }

  // The Cairo operator for a blend mode; OVER for modes Cairo has no match for.
  static cairo_operator_t blendOperator(display::BlendMode mode);
  // Applies the colour transform to every drawn pixel of a premultiplied ARGB32
  // image surface (fully clear pixels stay clear).
  static void applyColorTransform(cairo_surface_t* image, const geom::ColorTransform& colorTransform);

 private:
  // Runs `draw` directly, or into a group painted through the colour transform. A
  // group only covers `area` (local space, under `matrix`) when given: what is
  // drawn lies within it.
  template <typename Draw>
  void withColorTransform(const geom::ColorTransform& colorTransform, const geom::Matrix& matrix,
                          const geom::Rectangle* area, Draw&& draw);

  cairo_t* cr_;
  cairo::CairoBitmapCache& bitmaps_;
  geom::Rectangle target_;
};

}  // namespace openfl::_internal::renderer::software
