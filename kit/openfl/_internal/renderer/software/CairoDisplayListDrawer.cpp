/*
 * Draws a display list with Cairo. Each bitmap, vector drawing or text field goes through
 * withColorTransform: with an identity transform it is drawn directly; otherwise it is drawn into
 * a group, clipped to its bounds on the target where known, and then painted with alpha or after a
 * rewrite of its pixels. A layer is a pushed group; a mask is a second group pushed on top of it;
 * endLayer pops both in reverse order and composites them with the blend mode's operator. A filter
 * group clips to its bounds, renders into a group, runs its plan on float pixels and writes the
 * result back before painting.
 */
#include "openfl/_internal/renderer/software/CairoDisplayListDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "openfl/_internal/renderer/cairo/CairoDraw.h"
#include "openfl/_internal/renderer/cairo/CairoGraphics.h"
#include "openfl/_internal/renderer/cairo/CairoTextField.h"
#include "openfl/_internal/renderer/software/SoftwareFilters.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/text/TextField.h"

namespace openfl::_internal::renderer::software {

using display::BlendMode;

namespace {

using cairo::CairoDraw;

// True when only alphaMultiplier may differ from identity, so a plain paint with alpha gives the
// result.
bool onlyAlpha(const geom::ColorTransform& c) {
  return c.redMultiplier == 1 && c.greenMultiplier == 1 && c.blueMultiplier == 1 && c.redOffset == 0 &&
         c.greenOffset == 0 && c.blueOffset == 0 && c.alphaOffset == 0;
}

}  // namespace

CairoDisplayListDrawer::CairoDisplayListDrawer(cairo_t* context, cairo::CairoBitmapCache& bitmaps)
    : cr_(context), bitmaps_(bitmaps) {
  cairo_surface_t* target = cairo_get_target(context);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    // Only an image surface has a known pixel size here; any other target leaves target_ as it was
    // initialised.
    target_ = {0, 0, double(cairo_image_surface_get_width(target)), double(cairo_image_surface_get_height(target))};
  }
}

template <typename Draw>
void CairoDisplayListDrawer::withColorTransform(const geom::ColorTransform& colorTransform, const geom::Matrix& matrix,
                                                const geom::Rectangle* area, Draw&& draw) {
  if (colorTransform.isIdentity()) {
    draw();
    return;
  }
  cairo_save(cr_);
  if (area) {
    // A group as large as the whole picture for every tinted drawing would cost far
    // more than the drawing; antialiased edges get a pixel's margin.
    const geom::Rectangle onTarget = matrix.transformRect(*area);
    // Example: a box from 10.3 to 20.6 becomes left 10 and width ceil(20.6) - 10 + 4 = 15,
    // clipping from 8 to 23.
    const double left = std::floor(onTarget.x), top = std::floor(onTarget.y);
    cairo_rectangle(cr_, left - 2, top - 2, std::ceil(onTarget.right()) - left + 4,
                    std::ceil(onTarget.bottom()) - top + 4);
    cairo_clip(cr_);
  }
  // Within the clip, the group covers only the clipped extent.
  cairo_push_group(cr_);
  draw();
  cairo_pattern_t* group = cairo_pop_group(cr_);
  if (onlyAlpha(colorTransform)) {
    cairo_set_source(cr_, group);
    // An alphaMultiplier outside [0, 1] is clamped, so it can only fade the group.
    cairo_paint_with_alpha(cr_, std::clamp(colorTransform.alphaMultiplier, 0.0, 1.0));
  } else {
    cairo_surface_t* surface = nullptr;
    // A group over an image target is an image surface; anything else is painted as is.
    if (cairo_pattern_get_surface(group, &surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
      applyColorTransform(surface, colorTransform);
    }
    cairo_set_source(cr_, group);
    cairo_paint(cr_);
  }
  cairo_pattern_destroy(group);
  cairo_restore(cr_);
}

void CairoDisplayListDrawer::applyColorTransform(cairo_surface_t* image, const geom::ColorTransform& c) {
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  // Surfaces without data or not in ARGB32 are left untouched; the caller still paints them
  // unchanged.
  if (!data || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) return;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto channel = [](double value) { return std::clamp(value, 0.0, 255.0); };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t a = pixel >> 24;
      // Clear pixels stay clear, even with a positive alphaOffset, and the divisions below are
      // never by zero.
      if (a == 0) continue;
      // Unpremultiplied channels through the transform, then premultiplied again.
      const double r = double((pixel >> 16) & 0xFF) * 255.0 / a;
      const double g = double((pixel >> 8) & 0xFF) * 255.0 / a;
      const double b = double(pixel & 0xFF) * 255.0 / a;
      const double na = channel(a * c.alphaMultiplier + c.alphaOffset);
      const double nr = channel(r * c.redMultiplier + c.redOffset) * na / 255.0;
      const double ng = channel(g * c.greenMultiplier + c.greenOffset) * na / 255.0;
      const double nb = channel(b * c.blueMultiplier + c.blueOffset) * na / 255.0;
      row[x] = (std::uint32_t(std::lround(na)) << 24) | (std::uint32_t(std::lround(nr)) << 16) |
               (std::uint32_t(std::lround(ng)) << 8) | std::uint32_t(std::lround(nb));
    }
  }
  cairo_surface_mark_dirty(image);
}

void CairoDisplayListDrawer::drawGraphics(const display::Graphics& graphics, const DrawState& state) {
  // Lines that keep their thickness reach past the local bounds once the drawing is
  // shown smaller than the screen's own scale: those get no bounded group.
  const geom::Matrix& m = state.matrix;
  // Area over the longest column is the scale the drawing gets across that column. Example: a = 2,
  // d = 0.5 gives longest 2 and shortest 0.5, so at deviceScale 1 the group is not bounded.
  const double longest = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  const double shortest = longest > 0 ? std::abs(m.a * m.d - m.b * m.c) / longest : 0;
  const geom::Rectangle bounds = graphics.bounds();
  const bool bounded = shortest >= state.deviceScale;
  withColorTransform(state.colorTransform, state.matrix, bounded ? &bounds : nullptr,
                     [&] { cairo::CairoGraphics::render(graphics, state.matrix, cr_, state.deviceScale, &bitmaps_); });
}

void CairoDisplayListDrawer::drawBitmap(const display::Bitmap& bitmap, const DrawState& state) {
  // A singular matrix draws nothing.
  if (!CairoDraw::invertible(state.matrix)) return;
  // A bitmap with no Cairo surface is skipped.
  cairo_surface_t* surface = bitmaps_.surfaceFor(bitmap.bitmapData);
  if (!surface) return;
  const geom::Rectangle area(0, 0, bitmap.bitmapData->width(), bitmap.bitmapData->height());
  withColorTransform(state.colorTransform, state.matrix, &area, [&] {
    cairo_save(cr_);
    CairoDraw::transform(cr_, state.matrix);
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_pattern_t* source = cairo_get_source(cr_);
    cairo_pattern_set_filter(source, bitmap.smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Edge pixels repeat outward so a smoothed edge is cut by the rectangle, not faded.
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    // The rectangle in bitmap space stops the padded source at the bitmap's own pixels.
    cairo_rectangle(cr_, 0, 0, bitmap.bitmapData->width(), bitmap.bitmapData->height());
    cairo_fill(cr_);
    cairo_restore(cr_);
  });
}

void CairoDisplayListDrawer::drawTextField(const text::TextField& field, const DrawState& state) {
  // The box is computed first so that an empty field returns before any group is pushed.
  const geom::Rectangle area = cairo::CairoTextField::box(field);
  if (!CairoDraw::invertible(state.matrix) || area.isEmpty()) return;
  withColorTransform(state.colorTransform, state.matrix, &area,
                     [&] { cairo::CairoTextField::render(field, state.matrix, cr_); });
}

// Any mode not listed here composites with OVER.
cairo_operator_t CairoDisplayListDrawer::blendOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::MULTIPLY:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::SCREEN:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::ADD:
      return CAIRO_OPERATOR_ADD;
    case BlendMode::LIGHTEN:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::DARKEN:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::DIFFERENCE:
      return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::OVERLAY:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::HARDLIGHT:
      return CAIRO_OPERATOR_HARD_LIGHT;
    default:
      return CAIRO_OPERATOR_OVER;
  }
}

// The blend mode and mask flag are only needed when the layer ends, in endLayer.
void CairoDisplayListDrawer::beginLayer(BlendMode, bool) { cairo_push_group(cr_); }

void CairoDisplayListDrawer::beginMask() { cairo_push_group(cr_); }

void CairoDisplayListDrawer::endLayer(BlendMode mode, bool masked) {
  // The mask was pushed after the layer, so it is popped first. masked must match whether
  // beginMask was called, or the wrong groups are popped.
  cairo_pattern_t* mask = masked ? cairo_pop_group(cr_) : nullptr;
  cairo_pattern_t* layer = cairo_pop_group(cr_);
  cairo_save(cr_);
  cairo_set_operator(cr_, blendOperator(mode));
  cairo_set_source(cr_, layer);
  if (mask) {
    // The mask's alpha scales the layer as it is composited.
    cairo_mask(cr_, mask);
    cairo_pattern_destroy(mask);
  } else {
    cairo_paint(cr_);
  }
  // Restoring first puts the operator back; the patterns are destroyed afterwards.
  cairo_restore(cr_);
  cairo_pattern_destroy(layer);
}

bool CairoDisplayListDrawer::beginFilterGroup(const FilterGroup& group) {
  // The clip is set inside a save, and every path through endFilterGroup restores it, so the clip
  // ends with the group.
  cairo_save(cr_);
  cairo_rectangle(cr_, group.bounds.x, group.bounds.y, group.bounds.width, group.bounds.height);
  cairo_clip(cr_);
  // Over an image target the group is an image of the clip's extent.
  cairo_push_group(cr_);
  return true;
}

void CairoDisplayListDrawer::endFilterGroup(const FilterGroup& group) {
  cairo_pattern_t* pattern = cairo_pop_group(cr_);
  cairo_surface_t* surface = nullptr;
  // A group that is not an ARGB32 image is dropped without painting.
  if (cairo_pattern_get_surface(pattern, &surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    // No pixels to filter (a clip that left nothing): there is nothing to show either.
    cairo_pattern_destroy(pattern);
    cairo_restore(cr_);
    return;
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!group.plan.empty() && data && width > 0 && height > 0) {
    FloatPicture picture(width, height);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
      for (int x = 0; x < width; ++x) {
        float* p = picture.at(x, y);
        // The channels are copied as stored, premultiplied: c = 0, 1 and 2 take the shifts 16, 8
        // and 0, giving red, green and blue.
        for (int c = 0; c < 3; ++c) p[c] = float((row[x] >> (16 - 8 * c)) & 0xFF) / 255.0f;
        p[3] = float(row[x] >> 24) / 255.0f;
      }
    }
    // The filters run in place on the float copy.
    SoftwareFilters::apply(group.plan, picture);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
      for (int x = 0; x < width; ++x) {
        const float* p = picture.at(x, y);
        // Each value is clamped to [0, 1] and then rounded: 0.5 becomes 128.
        auto byte = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        const std::uint32_t a = byte(p[3]);
        // Premultiplied colour never exceeds its alpha.
        row[x] = (a << 24) | (std::min(byte(p[0]), a) << 16) | (std::min(byte(p[1]), a) << 8) | std::min(byte(p[2]), a);
      }
    }
    cairo_surface_mark_dirty(surface);
  }
  // The group's colour transform is applied after its filters.
  if (!group.colorTransform.isIdentity()) {
    if (onlyAlpha(group.colorTransform)) {
      cairo_set_source(cr_, pattern);
      cairo_paint_with_alpha(cr_, std::clamp(group.colorTransform.alphaMultiplier, 0.0, 1.0));
      cairo_pattern_destroy(pattern);
      cairo_restore(cr_);
      return;
    }
    // The filtered image is rewritten in place, then painted below through the same pattern.
    applyColorTransform(surface, group.colorTransform);
  }
  cairo_set_source(cr_, pattern);
  cairo_paint(cr_);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr_);
}

}  // namespace openfl::_internal::renderer::software
