#pragma once
// The finished pictures of filter groups kept across frames (cacheAsBitmap, and
// filtered objects, whose filters would otherwise run every frame). A picture is
// reused while its group's content key, matrix and bounds stay the same; a whole
// picture (see FilterGroup) also while only the matrix's translation changes, drawn
// moved by as much: filters do not care where they are. Pictures not asked for
// during a frame are dropped at its end, and the total kept is held under a byte cap
// (least recently used first out).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlGroupCache {
 public:
  // 64 MB: several full-window pictures at half-float RGBA.
  static constexpr std::size_t kDefaultCap = std::size_t(64) << 20;

  // A kept picture and the target pixels it covers (whole or fractional).
  struct Placed {
    const GlFilterSurface* picture = nullptr;
    geom::Rectangle area;
  };

  // Pictures let go are handed to `recycle` when given (a pool that makes them
  // again), else freed.
  explicit GlGroupCache(std::size_t capBytes = kDefaultCap,
                        std::function<void(std::unique_ptr<GlFilterSurface>)> recycle = {})
      : cap_(capBytes), recycle_(std::move(recycle)) {}
  ~GlGroupCache();
  GlGroupCache(const GlGroupCache&) = delete;
  GlGroupCache& operator=(const GlGroupCache&) = delete;

  // The kept picture for this group and where it goes now, or nothing when there is
  // none that still shows it.
  std::optional<Placed> find(const FilterGroup& group);
  // Keeps `picture` as the group's, covering `area` of the target (the group's
  // bounds or more); a group without a content key is not kept.
  void keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture);
  // A `soft` picture (its content drawn from rasters made for motion) serves only
  // while the group moves: the first frame it stands still, it is made anew.
  void keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture, const geom::Rectangle& area,
            bool soft = false);
  // Drops the pictures no group asked for since the last call.
  void endFrame();

  std::size_t bytes() const { return bytes_; }
  // Pictures offered to be kept so far: each one a keyed group drawn and filtered anew.
  std::size_t made() const { return made_; }
  std::size_t size() const { return entries_.size(); }
  // Pictures drawn from the cache at a new place so far.
  std::size_t moved() const { return moved_; }

  // Bilinear and clear outside, for pictures drawn off their texel grid (moved by a
  // fraction of a pixel, or kept at a lower resolution than they cover). Needs the
  // context current; made on first use.
  GLuint betweenTexels();

 private:
  struct Entry {
    std::uint64_t key = 0;
    geom::Matrix matrix;
    geom::Rectangle bounds;
    geom::Rectangle area;
    bool whole = false;
    bool soft = false;
    // The group's matrix when last drawn.
    geom::Matrix last;
    std::unique_ptr<GlFilterSurface> picture;
    bool used = false;
    std::list<const display::DisplayObject*>::iterator age;
  };

  static std::size_t bytesOf(const GlFilterSurface& picture) { return picture.bytes(); }
  void drop(const display::DisplayObject* object);

  void letGo(std::unique_ptr<GlFilterSurface> picture);

  std::size_t cap_;
  std::function<void(std::unique_ptr<GlFilterSurface>)> recycle_;
  std::size_t bytes_ = 0;
  std::size_t made_ = 0;
  std::size_t moved_ = 0;
  GLuint sampler_ = 0;
  std::unordered_map<const display::DisplayObject*, Entry> entries_;
  // Least recently used first.
  std::list<const display::DisplayObject*> ages_;
};

}  // namespace openfl::_internal::renderer::gl
