#include "openfl/_internal/renderer/cairo/CairoTextField.h"

#include "openfl/_internal/renderer/cairo/CairoDraw.h"
#include "openfl/text/TextField.h"

namespace openfl::_internal::renderer::cairo {

geom::Rectangle CairoTextField::box(const text::TextField& field) {
  if (field.scaleX() == 0 || field.scaleY() == 0) return {};
  return {0, 0, field.width() / field.scaleX(), field.height() / field.scaleY()};
}

void CairoTextField::render(const text::TextField& field, const geom::Matrix& transform, cairo_t* cr) {
  const geom::Rectangle area = box(field);
  if (!CairoDraw::invertible(transform) || area.width <= 0 || area.height <= 0) return;
  cairo_save(cr);
  CairoDraw::transform(cr, transform);
  if (field.background) {
    CairoDraw::setRgb(cr, field.backgroundColor);
    cairo_rectangle(cr, 0, 0, area.width, area.height);
    cairo_fill(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, area.width, area.height);
  cairo_clip(cr);
  // The layout's runs carry their own colours; black is for any that do not.
  cairo_set_source_rgb(cr, 0, 0, 0);
  field.layout().draw(cr, std::size_t(field.scrollV() - 1));
  cairo_restore(cr);
  if (field.border) {
    CairoDraw::setRgb(cr, field.borderColor);
    // A one-unit line just inside the field's edge, scaled with the field.
    cairo_rectangle(cr, 0.5, 0.5, area.width - 1, area.height - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace openfl::_internal::renderer::cairo
