#pragma once
// The finished pictures of filter groups kept across frames (cacheAsBitmap, and
// filtered objects, whose filters would otherwise run every frame). A picture is
// reused while its group's content key, matrix and bounds stay the same; pictures
// not asked for during a frame are dropped at its end, and the total kept is held
// under a byte cap (least recently used first out).

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlGroupCache {
 public:
  // 64 MB: a few full-window pictures at float RGBA.
  static constexpr std::size_t kDefaultCap = std::size_t(64) << 20;

  explicit GlGroupCache(std::size_t capBytes = kDefaultCap) : cap_(capBytes) {}

  // The kept picture for this group, or null when there is none that still shows it.
  const GlFilterSurface* find(const FilterGroup& group);
  // Keeps `picture` as the group's; a group without a content key is not kept.
  void keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture);
  // Drops the pictures no group asked for since the last call.
  void endFrame();

  std::size_t bytes() const { return bytes_; }
  // Pictures offered to be kept so far: each one a keyed group drawn and filtered anew.
  std::size_t made() const { return made_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t key = 0;
    geom::Matrix matrix;
    geom::Rectangle bounds;
    std::unique_ptr<GlFilterSurface> picture;
    bool used = false;
    std::list<const display::DisplayObject*>::iterator age;
  };

  static std::size_t bytesOf(const GlFilterSurface& picture) {
    return std::size_t(picture.width()) * std::size_t(picture.height()) * GlFilterSurface::kBytesPerTexel;
  }
  void drop(const display::DisplayObject* object);

  std::size_t cap_;
  std::size_t bytes_ = 0;
  std::size_t made_ = 0;
  std::unordered_map<const display::DisplayObject*, Entry> entries_;
  // Least recently used first.
  std::list<const display::DisplayObject*> ages_;
};

}  // namespace openfl::_internal::renderer::gl
