#include "openfl/_internal/renderer/gl/GlDisplayListDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "openfl/_internal/renderer/cairo/CairoDraw.h"
#include "openfl/_internal/renderer/cairo/CairoGraphics.h"
#include "openfl/_internal/renderer/cairo/CairoTextField.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Graphics.h"
#include "openfl/text/TextField.h"

namespace openfl::_internal::renderer::gl {

namespace {

using cairo::CairoDraw;

void combine(std::uint64_t& seed, std::uint64_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// What a text field shows, as one number: its layout's version and the plain
// fields drawn around it.
std::uint64_t textFingerprint(const text::TextField& field) {
  std::uint64_t seed = field.version();
  combine(seed, (field.background ? 1u : 0u) | (field.border ? 2u : 0u));
  combine(seed, (std::uint64_t(field.backgroundColor) << 32) | field.borderColor);
  return seed;
}

GLuint uploadSurface(cairo_surface_t* surface) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  GlBitmapTextures::upload(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
                           cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                           cairo_image_surface_get_stride(surface) / 4);
  // Pictures land between pixels and turned: bilinear takes the rest of the offset
  // (a picture on whole pixels samples its texels exactly).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

void GlDisplayListDrawer::PixelRect::unite(const PixelRect& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  x0 = std::min(x0, other.x0);
  y0 = std::min(y0, other.y0);
  x1 = std::max(x1, other.x1);
  y1 = std::max(y1, other.y1);
}

GlDisplayListDrawer::PixelRect GlDisplayListDrawer::PixelRect::intersection(const PixelRect& other) const {
  return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

GlDisplayListDrawer::GlDisplayListDrawer(const Resources& resources, GLuint framebuffer, int width, int height)
    : resources_(resources), width_(width), height_(height) {
  levels_.push_back({{framebuffer, 0}, {}});
  resources_.targets.resize(width, height);
  bindTop();
}

GlDisplayListDrawer::~GlDisplayListDrawer() {
  // A walk cut short by an error leaves its layers open.
  while (levels_.size() > 1) {
    resources_.targets.release(levels_.back().target);
    levels_.pop_back();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, levels_.front().target.framebuffer);
}

void GlDisplayListDrawer::bindTop() { glBindFramebuffer(GL_FRAMEBUFFER, levels_.back().target.framebuffer); }

GlDisplayListDrawer::PixelRect GlDisplayListDrawer::coverage(const geom::Rectangle& local, const geom::Matrix& matrix,
                                                             double margin) const {
  const geom::Rectangle device = matrix.transformRect(local);
  const double left = std::max(device.x - margin, 0.0);
  const double top = std::max(device.y - margin, 0.0);
  const double right = std::min(device.right() + margin, double(width_));
  const double bottom = std::min(device.bottom() + margin, double(height_));
  // NaN fails every comparison: such a drawing covers nothing.
  if (!(left < right) || !(top < bottom)) return {};
  return {int(std::floor(left)), int(std::floor(top)), int(std::ceil(right)), int(std::ceil(bottom))};
}

double GlDisplayListDrawer::lineMargin(const display::Graphics& graphics, const DrawState& state) {
  const geom::Matrix& m = state.matrix;
  const double longest = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  double margin = 0;
  for (const display::GraphicsPart& part : graphics.parts()) {
    const auto* line = std::get_if<display::GraphicsStrokePart>(&part);
    if (!line) continue;
    const display::GraphicsStroke& stroke = line->stroke;
    // Widest the line can be on the target, whatever its scale mode.
    const double width = stroke.thickness == 0 ? 1 : stroke.thickness * std::max(longest, state.deviceScale);
    double reach = 1;
    if (stroke.joints == display::JointStyle::MITER) reach = std::max(reach, stroke.miterLimit);
    if (stroke.caps == display::CapsStyle::SQUARE) reach = std::max(reach, std::numbers::sqrt2);
    margin = std::max(margin, width / 2 * reach);
  }
  // Antialiasing reaches a pixel past the exact edge.
  return margin + 2;
}

void GlDisplayListDrawer::drawTexturedQuad(const GlPrograms::Quad& quad, const PixelRect& covered,
                                           const geom::ColorTransform& color, const GlPrograms::Edges* edges) {
  resources_.programs.drawQuad(quad, width_, height_, color, edges);
  levels_.back().drawn.unite(covered);
}

template <typename Paint>
void GlDisplayListDrawer::drawRaster(GlRasterCache::Key key, const void* drawing, const geom::Rectangle& local,
                                     const GlRasterPolicy::Margin& margin, const DrawState& state, Paint&& paint) {
  const geom::Matrix& m = state.matrix;
  if (!CairoDraw::invertible(m)) return;
  GlRasterPolicy::Placement at;
  std::uint64_t shows = key.version;
  combine(shows, key.extra);
  if (!resources_.policy.place(drawing, shows, local, margin, m, state.deviceScale, width_, height_, at)) return;
  key.a = at.a;
  key.b = at.b;
  key.c = at.c;
  key.d = at.d;
  key.deviceScale = at.deviceScale;
  key.subpixelX = at.phaseX;
  key.subpixelY = at.phaseY;
  key.x = at.x;
  key.y = at.y;
  key.width = at.width;
  key.height = at.height;
  if (at.exactOffset) key.extra ^= std::hash<double>()(m.tx) * 31 + std::hash<double>()(m.ty);

  const GlRasterCache::Entry* entry = resources_.rasters.find(key);
  if (entry) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, entry->texture);
  } else {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.width, key.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      // Out of memory for a picture within the policy's cap: skip the drawing.
      cairo_surface_destroy(surface);
      return;
    }
    cairo_t* cr = cairo_create(surface);
    paint(cr, at.paint, at.deviceScale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = uploadSurface(surface);
    cairo_surface_destroy(surface);
    resources_.rasters.insert(key, texture, key.width, key.height);
  }
  drawTexturedQuad(at.quad, {at.x0, at.y0, at.x1, at.y1}, state.colorTransform);
}

void GlDisplayListDrawer::drawGraphics(const display::Graphics& graphics, const DrawState& state) {
  if (graphics.empty()) return;
  GlRasterCache::Key key;
  key.version = graphics.version();
  // A bitmap fill shows its picture as it stands now.
  for (const display::GraphicsPart& part : graphics.parts()) {
    const auto* fill = std::get_if<display::GraphicsFillPart>(&part);
    if (!fill) continue;
    if (const auto* bitmap = std::get_if<display::GraphicsBitmapFill>(&fill->fill)) {
      if (bitmap->bitmapData) combine(key.extra, bitmap->bitmapData->version());
    }
  }
  auto margin = [&](const geom::Matrix& raster, double deviceScale) {
    return lineMargin(graphics, {raster, state.colorTransform, deviceScale});
  };
  drawRaster(key, &graphics, graphics.bounds(), margin, state,
             [&](cairo_t* cr, const geom::Matrix& transform, double deviceScale) {
               cairo::CairoGraphics::render(graphics, transform, cr, deviceScale, &resources_.fillBitmaps);
             });
}

void GlDisplayListDrawer::drawTextField(const text::TextField& field, const DrawState& state) {
  const geom::Rectangle box = cairo::CairoTextField::box(field);
  if (box.isEmpty()) return;
  GlRasterCache::Key key;
  key.version = textFingerprint(field);
  drawRaster(
      key, &field, box, [](const geom::Matrix&, double) { return 2.0; }, state,
      [&](cairo_t* cr, const geom::Matrix& transform, double) { cairo::CairoTextField::render(field, transform, cr); });
}

void GlDisplayListDrawer::drawBitmap(const display::Bitmap& bitmap, const DrawState& state) {
  const geom::Matrix& m = state.matrix;
  if (!CairoDraw::invertible(m)) return;
  const double w = bitmap.bitmapData->width(), h = bitmap.bitmapData->height();
  const PixelRect covered = coverage(geom::Rectangle(0, 0, w, h), m, 1);
  if (covered.empty()) return;
  // Target pixels one picture unit spans across the left and right edges, and across
  // the top and bottom ones. The quad reaches a target pixel past each edge so the
  // pixels the edges cut in part are drawn too; the shader weighs them by what the
  // picture covers, and the texture's clamped edge gives them the edge's colour.
  const double det = std::abs(m.determinant());
  // Past 1e30 the shader's single floats would overflow; the edge is as sharp anyway.
  const double pixelsX = std::min(det / std::hypot(m.c, m.d), 1e30),
               pixelsY = std::min(det / std::hypot(m.a, m.b), 1e30);
  // Thinner than a millionth of a pixel across: nothing to see, and the reach past its
  // edges would not fit the texture coordinates' floats.
  if (pixelsX * w < 1e-6 || pixelsY * h < 1e-6) return;
  glActiveTexture(GL_TEXTURE0);
  if (!resources_.bitmaps.bind(bitmap.bitmapData, bitmap.smoothing)) return;
  const double reachX = 1 / pixelsX, reachY = 1 / pixelsY;
  auto corner = [&](double x, double y) {
    return std::array<float, 4>{float(m.a * x + m.c * y + m.tx), float(m.b * x + m.d * y + m.ty), float(x / w),
                                float(y / h)};
  };
  GlPrograms::Quad quad;
  const std::array<float, 4> corners[4] = {corner(-reachX, -reachY), corner(w + reachX, -reachY),
                                           corner(-reachX, h + reachY), corner(w + reachX, h + reachY)};
  for (int i = 0; i < 4; ++i) std::copy(corners[i].begin(), corners[i].end(), quad.corners[i]);
  const GlPrograms::Edges edges{float(w), float(h), float(pixelsX), float(pixelsY)};
  drawTexturedQuad(quad, covered, state.colorTransform, &edges);
}

void GlDisplayListDrawer::beginLayer(display::BlendMode, bool) {
  levels_.push_back({resources_.targets.acquire(true), {}});
}

void GlDisplayListDrawer::beginMask() { levels_.push_back({resources_.targets.acquire(true), {}}); }

void GlDisplayListDrawer::endLayer(display::BlendMode mode, bool masked) {
  if (levels_.size() < (masked ? 3u : 2u)) return;
  std::optional<Level> mask;
  if (masked) {
    mask = levels_.back();
    levels_.pop_back();
  }
  const Level layer = levels_.back();
  levels_.pop_back();
  PixelRect area = layer.drawn;
  if (mask) area = area.intersection(mask->drawn);
  if (!area.empty()) {
    const Level& parent = levels_.back();
    // The composite reads the pixels under the layer from a copy of them.
    const GlRenderTargets::Target backdrop = resources_.targets.acquire(false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, parent.target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backdrop.framebuffer);
    const int glY0 = height_ - area.y1, glY1 = height_ - area.y0;
    glBlitFramebuffer(area.x0, glY0, area.x1, glY1, area.x0, glY0, area.x1, glY1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Mesa's llvmpipe (22.3) may sample a target before a blit or draw into it has
    // landed, even after a flush; the pictures come out wrong without waiting here.
    glFinish();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, backdrop.texture);
    glBindFramebuffer(GL_FRAMEBUFFER, parent.target.framebuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer.target.texture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, mask ? mask->target.texture : layer.target.texture);
    resources_.programs.composite(mode, masked, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0, width_,
                                  height_);
    // No target stays bound for sampling while it may be drawn into later.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
      glActiveTexture(unit);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    resources_.targets.release(backdrop);
    levels_.back().drawn.unite(area);
  }
  // A released target is drawn into again only once acquired, which waits for the
  // draws still reading it.
  resources_.targets.release(layer.target);
  if (mask) resources_.targets.release(mask->target);
  bindTop();
}

int GlDisplayListDrawer::pictureShrink(int width, int height, int limit) {
  limit = std::max(limit, 1);
  int factor = 1;
  auto side = [&](int length) { return (long long)(length) / factor + (length % factor ? 1 : 0); };
  while (factor < (1 << 30) &&
         (side(width) > limit || side(height) > limit || side(width) * side(height) > kMostPictureTexels)) {
    factor *= 2;
  }
  return factor;
}

bool GlDisplayListDrawer::beginFilterGroup(const FilterGroup& group) {
  if (auto kept = resources_.groups.find(group)) {
    groups_.push_back({kept});
    return false;
  }
  groups_.push_back({std::nullopt, resources_.policy.placedInMotion()});
  levels_.push_back({resources_.targets.acquire(true), {}});
  return true;
}

std::unique_ptr<GlFilterSurface> GlDisplayListDrawer::finishGroup(const Level& level, const FilterGroup& group,
                                                                  geom::Rectangle& area) {
  const int x = int(group.bounds.x), y = int(group.bounds.y);
  const int width = int(group.bounds.width), height = int(group.bounds.height);
  const int limit = std::max(resources_.pictureLimit, 1);
  const int factor = pictureShrink(width, height, limit);
  // Sizes rounded up (past the bounds: clear there) come again from frame to frame
  // while the group's content moves a little, so the pool has them.
  auto rounded = [&](int length) { return std::min(((length + factor - 1) / factor + 31) / 32 * 32, limit); };
  const int pictureWidth = rounded(width), pictureHeight = rounded(height);
  area = {double(x), double(y), double(pictureWidth) * factor, double(pictureHeight) * factor};
  std::unique_ptr<GlFilterSurface> picture =
      resources_.filters.surfaces().acquire(pictureWidth, pictureHeight).release();
  // Stored bottom-up: the picture's first row is the area's bottom, `area.height`
  // below its top.
  const int bottom = y + int(area.height);
  const PixelRect copied = PixelRect{x, y, x + width, y + height}.intersection({0, 0, width_, height_});
  if (!copied.empty() && factor == 1) {
    picture->bindAsTarget();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, level.target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture->framebuffer());
    glBlitFramebuffer(copied.x0, height_ - copied.y1, copied.x1, height_ - copied.y0, copied.x0 - x, bottom - copied.y1,
                      copied.x1 - x, bottom - copied.y0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    // Also clears where nothing was drawn.
    resources_.filters.takeShrunk(level.target.texture, x, height_ - bottom, factor, *picture);
  }
  resources_.filters.apply(factor == 1 ? group.plan : group.plan.shrunk(factor), *picture, true);
  return picture;
}

void GlDisplayListDrawer::drawPicture(const GlGroupCache::Placed& placed, const geom::ColorTransform& colorTransform) {
  const geom::Rectangle& area = placed.area;
  const PixelRect covered = coverage(area, geom::Matrix(), 0);
  if (covered.empty()) return;
  // Off the texel grid (moved by a fraction, or kept smaller than it covers) the
  // picture is read between its texels.
  const bool onGrid = area.x == std::floor(area.x) && area.y == std::floor(area.y) &&
                      area.width == placed.picture->width() && area.height == placed.picture->height();
  const float l = float(area.x), t = float(area.y), r = float(area.right()), b = float(area.bottom());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, placed.picture->texture());
  if (!onGrid) glBindSampler(0, resources_.groups.betweenTexels());
  // The picture is stored bottom-up.
  drawTexturedQuad(GlPrograms::Quad{{{l, t, 0, 1}, {r, t, 1, 1}, {l, b, 0, 0}, {r, b, 1, 0}}}, covered, colorTransform);
  if (!onGrid) glBindSampler(0, 0);
}

void GlDisplayListDrawer::endFilterGroup(const FilterGroup& group) {
  if (groups_.empty()) return;
  const OpenGroup open = groups_.back();
  groups_.pop_back();
  std::unique_ptr<GlFilterSurface> fresh;
  bool restingContent = true;
  GlGroupCache::Placed placed;
  if (open.kept) {
    placed = *open.kept;
  } else {
    restingContent = open.motionBefore == resources_.policy.placedInMotion();
    if (levels_.size() < 2) return;
    const Level level = levels_.back();
    levels_.pop_back();
    fresh = finishGroup(level, group, placed.area);
    resources_.targets.release(level.target);
    placed.picture = fresh.get();
  }
  bindTop();
  glViewport(0, 0, width_, height_);
  drawPicture(placed, group.colorTransform);
  // A picture drawn from rasters made for motion serves while the group moves on,
  // and is filtered anew once it rests.
  if (fresh) resources_.groups.keep(group, std::move(fresh), placed.area, !restingContent);
}

}  // namespace openfl::_internal::renderer::gl
