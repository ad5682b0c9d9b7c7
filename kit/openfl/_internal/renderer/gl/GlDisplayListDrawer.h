#pragma once
// Draws a display-list walk with OpenGL. Vectors and text are rasterised by Cairo
// into textures kept in the raster cache; the raster policy says at what matrix and
// where the picture lands, so a drawing that moves, turns or zooms a little reuses
// its picture and one at rest shows exact. Bitmaps are textures of their
// premultiplied pixels. Colour transforms are applied in the fragment shader. Layers
// and masks draw into pooled offscreen targets and are composited with their blend
// mode by a shader that reads a copy of the pixels under them.
//
// A filter group draws into a pooled target like a layer; at its end the pixels it
// covers are copied into a half-float picture of the group's bounds (rounded up),
// filtered there by the GL passes and drawn onto the parent under the group's
// colour transform. A group too large for one texture (or for the memory a picture
// may take) is copied shrunk by a power of two, filtered at that resolution and
// drawn stretched. The finished picture is kept in the group cache, so a group whose
// content key, matrix and bounds hold (or that only moved, see GlGroupCache) is
// drawn from it next frame without its drawings.

#include <cairo.h>

#include <optional>
#include <vector>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"
#include "openfl/_internal/renderer/gl/GlBitmapTextures.h"
#include "openfl/_internal/renderer/gl/GlFilterChain.h"
#include "openfl/_internal/renderer/gl/GlGroupCache.h"
#include "openfl/_internal/renderer/gl/GlPrograms.h"
#include "openfl/_internal/renderer/gl/GlRasterCache.h"
#include "openfl/_internal/renderer/gl/GlRasterPolicy.h"
#include "openfl/_internal/renderer/gl/GlRenderTargets.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::_internal::renderer::gl {

class GlDisplayListDrawer final : public DisplayListDrawer {
 public:
  // What the drawer draws with; the renderer keeps it across frames.
  struct Resources {
    GlPrograms& programs;
    GlRasterCache& rasters;
    GlRasterPolicy& policy;
    GlBitmapTextures& bitmaps;
    GlRenderTargets& targets;
    cairo::CairoBitmapCache& fillBitmaps;
    GlFilterChain& filters;
    GlGroupCache& groups;
    // The widest side a group's picture may have at full resolution.
    int pictureLimit = 1 << 14;
  };

  // Texels a group's picture may hold at most: 128 MB at half-float RGBA, a few
  // times an ordinary window with a wide blur's reach around it.
  static constexpr long long kMostPictureTexels = 1LL << 24;
  // The power of two a group's picture of width x height pixels is shrunk by so that
  // each side fits in `limit` texels and the whole in kMostPictureTexels.
  static int pictureShrink(int width, int height, int limit);

  // Draws onto `framebuffer`, width x height pixels, whose viewport is set.
  GlDisplayListDrawer(const Resources& resources, GLuint framebuffer, int width, int height);
  // Gives back the targets of any layer left open.
  ~GlDisplayListDrawer() override;
  GlDisplayListDrawer(const GlDisplayListDrawer&) = delete;
  GlDisplayListDrawer& operator=(const GlDisplayListDrawer&) = delete;

  void drawGraphics(const display::Graphics& graphics, const DrawState& state) override;
  void drawBitmap(const display::Bitmap& bitmap, const DrawState& state) override;
  void drawTextField(const text::TextField& field, const DrawState& state) override;
  void beginLayer(display::BlendMode mode, bool masked) override;
  void beginMask() override;
  void endLayer(display::BlendMode mode, bool masked) override;
  bool beginFilterGroup(const FilterGroup& group) override;
  void endFilterGroup(const FilterGroup& group) override;
  geom::Rectangle targetArea() const override { return {0, 0, double(width_), double(height_)}; }
  bool keepsGroups() const override { return true; }

  // The extra pixels around a drawing's local bounds that its lines may reach at
  // this state (joints, caps and lines that keep their width), antialiasing included.
  static double lineMargin(const display::Graphics& graphics, const DrawState& state);

 private:
  // Pixels [x0, x1) x [y0, y1) of the target, top-left origin.
  struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void unite(const PixelRect& other);
    PixelRect intersection(const PixelRect& other) const;
  };
  // A target being drawn into and the pixels drawn there so far.
  struct Level {
    GlRenderTargets::Target target;
    PixelRect drawn;
  };

  // The target pixels `local` covers under `matrix`, grown by `margin`; empty when
  // off the target or not finite.
  PixelRect coverage(const geom::Rectangle& local, const geom::Matrix& matrix, double margin) const;
  // Draws a Cairo raster of a drawing (named across frames by its address) as the
  // raster policy places it: `paint(cr, transform, deviceScale)` draws it under
  // `transform` into the picture.
  template <typename Paint>
  void drawRaster(GlRasterCache::Key key, const void* drawing, const geom::Rectangle& local,
                  const GlRasterPolicy::Margin& margin, const DrawState& state, Paint&& paint);
  void drawTexturedQuad(const GlPrograms::Quad& quad, const PixelRect& covered, const geom::ColorTransform& color,
                        const GlPrograms::Edges* edges = nullptr);
  void bindTop();
  // The group's drawings (in `level`) within its bounds, filtered; `area` is set to
  // the target pixels the picture covers (the bounds, or a little more).
  std::unique_ptr<GlFilterSurface> finishGroup(const Level& level, const FilterGroup& group, geom::Rectangle& area);
  // Draws a group's finished picture over `placed.area`.
  void drawPicture(const GlGroupCache::Placed& placed, const geom::ColorTransform& colorTransform);

  Resources resources_;
  int width_;
  int height_;
  std::vector<Level> levels_;
  struct OpenGroup {
    // Its kept picture, or nothing while its drawings are being drawn.
    std::optional<GlGroupCache::Placed> kept;
    // The raster policy's count of drawings placed in motion when it began.
    std::uint64_t motionBefore = 0;
  };
  std::vector<OpenGroup> groups_;
};

}  // namespace openfl::_internal::renderer::gl
