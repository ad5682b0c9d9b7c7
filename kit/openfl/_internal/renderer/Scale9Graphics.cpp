/*
 * Redraws a Graphics drawing through a piecewise-linear map on each axis, so a scale9Grid holds
 * under the sprite's own scale. map() builds an Axis for x and one for y from the bounds, grid and
 * scale. A Mapping then replays every fill and stroke part through them into a new drawing.
 * Results are kept in a process-wide Cache, guarded by a mutex and keyed by the drawing's address,
 * its version and all sixteen inputs, so an unchanged sprite is mapped once.
 */
#include "openfl/_internal/renderer/Scale9Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <variant>

namespace openfl::_internal::renderer {

using display::Graphics;
using display::GraphicsPath;

namespace {

// One axis of the mapping.
struct Axis {
  // Bounds b0..b1 and grid g0..g1 along this axis, in sprite space; make() clamps g0 and g1 into
  // the bounds.
  double b0, b1, g0, g1;
  double to0, to1;  // where g0 and g1 go

  // Null for a scale not above 0 or not finite, or for bounds of no width. Take bounds 0..100,
  // grid 10..90 and scale 2: corners 20 and shown 200 give k 1, so to0 is 5 and to1 is 95. Scaled
  // by 2, each corner stays 10 wide and the centre fills 180. At scale 0.1, shown is 10, k is 0.5
  // and to0 = to1 = 50: the corners fill the 10 pixels and the centre vanishes.
  static std::optional<Axis> make(double b0, double b1, double g0, double g1, double scale) {
    if (!(scale > 0) || !std::isfinite(scale) || !(b1 > b0)) return std::nullopt;
    g0 = std::clamp(g0, b0, b1);
    g1 = std::clamp(g1, g0, b1);
    const double corners = (g0 - b0) + (b1 - g1);
    const double shown = (b1 - b0) * scale;
    const double k = corners > shown ? shown / corners : 1;
    return Axis{b0, b1, g0, g1, b0 + (g0 - b0) * k / scale, b1 - (b1 - g1) * k / scale};
  }

  double operator()(double x) const {
    // Each corner maps linearly onto b0..to0 or to1..b1, and points beyond the bounds follow the
    // same line outward. A corner of no width has to0 = b0 (or to1 = b1), so points past it stay
    // where they are.
    if (x <= g0) return g0 > b0 ? b0 + (x - b0) * (to0 - b0) / (g0 - b0) : to0 + (x - g0);
    if (x >= g1) return g1 < b1 ? b1 - (b1 - x) * (b1 - to1) / (b1 - g1) : to1 + (x - g1);
    return to0 + (x - g0) * stretch();
  }
  // The centre's scale.
  double stretch() const { return g1 > g0 ? (to1 - to0) / (g1 - g0) : 1; }
};

struct Mapping {
  geom::Matrix toSprite;
  Axis x, y;

  // A drawing-space point goes to sprite space, then through each axis; the result is in sprite
  // space.
  geom::Point point(double px, double py) const {
    const geom::Point p = toSprite.transformPoint({px, py});
    return {x(p.x), y(p.y)};
  }
  // A matrix into drawing space, carried into the mapped space by the centre's stretch.
  geom::Matrix matrix(const geom::Matrix& m) const {
    // Applies m, then toSprite, then the centre's affine map x -> to0 + (x - g0) * stretch on each
    // axis, so gradient and bitmap fills scale like the grid's centre.
    geom::Matrix result = m;
    result.concat(toSprite);
    result.concat({x.stretch(), 0, 0, y.stretch(), x.to0 - x.g0 * x.stretch(), y.to0 - y.g0 * y.stretch()});
    return result;
  }
  // Scales a width by the square root of the area factor: with toSprite the identity and both
  // stretches 1.125, a 2-unit line becomes 2.25.
  double thickness(double t) const {
    return t * std::sqrt(std::abs(toSprite.determinant()) * x.stretch() * y.stretch());
  }

  // Reads two numbers for each MOVE_TO or LINE_TO and four for each CURVE_TO (the control point
  // first), and maps every point it reads.
  void replay(const GraphicsPath& path, Graphics& out) const {
    const auto& data = path.data();
    std::size_t at = 0;
    for (GraphicsPath::Command command : path.commands()) {
      const geom::Point p = point(data[at], data[at + 1]);
      switch (command) {
        case GraphicsPath::Command::MOVE_TO:
          out.moveTo(p.x, p.y);
          at += 2;
          break;
        case GraphicsPath::Command::LINE_TO:
          out.lineTo(p.x, p.y);
          at += 2;
          break;
        case GraphicsPath::Command::CURVE_TO: {
          const geom::Point anchor = point(data[at + 2], data[at + 3]);
          out.curveTo(p.x, p.y, anchor.x, anchor.y);
          at += 4;
          break;
        }
      }
    }
  }

  // Each part becomes its own fill or stroke in the new drawing, in the same order.
  std::shared_ptr<const Graphics> apply(const Graphics& graphics) const {
    auto out = std::make_shared<Graphics>();
    for (const display::GraphicsPart& part : graphics.parts()) {
      if (const auto* fill = std::get_if<display::GraphicsFillPart>(&part)) {
        // Clears any line style so the fill that follows is not outlined.
        out->lineStyle();
        if (const auto* solid = std::get_if<display::GraphicsSolidFill>(&fill->fill)) {
          out->beginFill(solid->color, solid->alpha);
        } else if (const auto* gradient = std::get_if<display::GraphicsGradientFill>(&fill->fill)) {
          out->beginGradientFill(gradient->type, gradient->colors, gradient->alphas, gradient->ratios,
                                 matrix(gradient->matrix), gradient->spreadMethod, gradient->interpolationMethod,
                                 gradient->focalPointRatio);
        } else {
          // A fill that is neither solid nor gradient is read as a bitmap fill.
          const auto& bitmap = std::get<display::GraphicsBitmapFill>(fill->fill);
          out->beginBitmapFill(bitmap.bitmapData, matrix(bitmap.matrix), bitmap.repeat, bitmap.smooth);
        }
        replay(fill->path, *out);
        out->endFill();
      } else {
        const auto& stroke = std::get<display::GraphicsStrokePart>(part);
        const display::GraphicsStroke& s = stroke.stroke;
        // A hairline stays one; other lines scale as the centre does, as they would have.
        const double width = s.thickness > 0 ? thickness(s.thickness) : 0;
        out->lineStyle(width, s.color, s.alpha, s.pixelHinting, s.scaleMode, s.caps, s.joints, s.miterLimit);
        replay(stroke.path, *out);
        // Clears the style again so the next fill part draws without a line.
        out->lineStyle();
      }
    }
    return out;
  }
};

// Mapped drawings of the last frames: a sprite shown at one size costs one mapping.
class Cache {
 public:
  using Key = std::tuple<const Graphics*, std::uint64_t, std::array<double, 16>>;

  // Null on a miss.
  std::shared_ptr<const Graphics> find(const Key& key) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }
  void add(const Key& key, std::shared_ptr<const Graphics> graphics) {
    std::lock_guard lock(mutex_);
    // A plain bound keeps it small; a sprite being resized every frame fills it up again.
    if (entries_.size() >= 256) entries_.clear();
    // emplace leaves an entry already there, so when two threads map the same key the first stored
    // stays; each caller still returns its own result.
    entries_.emplace(key, std::move(graphics));
  }

 private:
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<const Graphics>> entries_;
};

// Made on first use and shared by every call of map(), across threads.
Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

std::shared_ptr<const Graphics> Scale9Graphics::map(const Graphics& graphics, const geom::Matrix& toSprite,
                                                    const geom::Rectangle& grid, const geom::Rectangle& bounds,
                                                    double scaleX, double scaleY) {
  // A toSprite with non-finite entries also leaves the drawing unmapped.
  if (grid.isEmpty() || bounds.isEmpty() || !toSprite.isFinite()) return nullptr;
  auto x = Axis::make(bounds.x, bounds.right(), grid.x, grid.right(), scaleX);
  auto y = Axis::make(bounds.y, bounds.bottom(), grid.y, grid.bottom(), scaleY);
  // Either axis refusing its scale or bounds leaves the drawing unmapped.
  if (!x || !y) return nullptr;
  // The version is unique to this drawing's content, so a drawing gone and another made
  // at the same address never meets the old entry.
  const Cache::Key key{&graphics,
                       graphics.version(),
                       {toSprite.a, toSprite.b, toSprite.c, toSprite.d, toSprite.tx, toSprite.ty, grid.x, grid.y,
                        grid.width, grid.height, bounds.x, bounds.y, bounds.width, bounds.height, scaleX, scaleY}};
  if (auto found = cache().find(key)) return found;
  auto mapped = Mapping{toSprite, *x, *y}.apply(graphics);
  cache().add(key, mapped);
  return mapped;
}

}  // namespace openfl::_internal::renderer
