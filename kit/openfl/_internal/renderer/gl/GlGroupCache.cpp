/*
 * Keeps each filter group's finished picture, keyed by its display object's address, and offers it
 * again while the content key and linear matrix match. A picture that only moved is returned
 * shifted. Entries sit in an age list for least-recently-used eviction under a byte cap. endFrame
 * drops any entry that was neither found nor kept during the frame. Pictures leaving the cache go
 * to recycle_ when one is set.
 */
#include "openfl/_internal/renderer/gl/GlGroupCache.h"

#include <cmath>
#include <vector>

namespace openfl::_internal::renderer::gl {

namespace {

// Compares scale, skew and rotation exactly; the translation is left to the moved check.
bool sameLinearPart(const geom::Matrix& a, const geom::Matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

}  // namespace

GlGroupCache::~GlGroupCache() {
  if (sampler_) glDeleteSamplers(1, &sampler_);
}

std::optional<GlGroupCache::Placed> GlGroupCache::find(const FilterGroup& group) {
  auto found = entries_.find(group.object);
  if (found == entries_.end()) return std::nullopt;
  Entry& entry = found->second;
  // A contentKey of 0 never matches, and keep refuses to store such groups.
  const bool same =
      group.contentKey != 0 && entry.key == group.contentKey && sameLinearPart(entry.matrix, group.matrix);
  const bool unmoved = entry.matrix.tx == group.matrix.tx && entry.matrix.ty == group.matrix.ty;
  geom::Rectangle area = entry.area;
  // A whole picture that only moved is shifted by the change in translation: tx going from 10 to
  // 25 moves area.x by 15.
  if (same && !unmoved && entry.whole) {
    area.x += group.matrix.tx - entry.matrix.tx;
    area.y += group.matrix.ty - entry.matrix.ty;
  }
  // Moved so far that the place is no longer a number: drawn anew.
  const bool placed = std::isfinite(area.x) && std::isfinite(area.y);
  const bool resting =
      sameLinearPart(entry.last, group.matrix) && entry.last.tx == group.matrix.tx && entry.last.ty == group.matrix.ty;
  // The entry is dropped when its content or linear part differ, its place is not finite, an
  // unmoved group's bounds changed, a moved group is not whole, or a soft picture sees the same
  // matrix as the last lookup, meaning it has come to rest and should be drawn exactly.
  if (!same || !placed || (unmoved ? !(entry.bounds == group.bounds) : !entry.whole) || (entry.soft && resting)) {
    drop(group.object);
    return std::nullopt;
  }
  if (!unmoved) ++moved_;
  entry.last = group.matrix;
  entry.used = true;
  // Moving the entry to the end of ages_ marks it most recently used, since eviction takes from
  // the front.
  ages_.splice(ages_.end(), ages_, entry.age);
  return Placed{entry.picture.get(), area};
}

GLuint GlGroupCache::betweenTexels() {
  if (!sampler_) sampler_ = GlFilterSurface::makeBetweenTexelsSampler();
  return sampler_;
}

void GlGroupCache::keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture) {
  keep(group, std::move(picture), group.bounds);
}

void GlGroupCache::keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture, const geom::Rectangle& area,
                        bool soft) {
  drop(group.object);
  if (!picture) return;
  if (group.contentKey == 0) {
    letGo(std::move(picture));
    return;
  }
  ++made_;
  const std::size_t size = bytesOf(*picture);
  // A picture larger than the whole cap is not stored; otherwise the oldest entries are evicted
  // until it fits.
  if (size > cap_) {
    letGo(std::move(picture));
    return;
  }
  while (bytes_ + size > cap_ && !ages_.empty()) drop(ages_.front());
  ages_.push_back(group.object);
  Entry entry{group.contentKey,   group.matrix, group.bounds,          area, group.whole, soft, group.matrix,
              std::move(picture), true,         std::prev(ages_.end())};
  bytes_ += size;
  entries_.emplace(group.object, std::move(entry));
}

void GlGroupCache::endFrame() {
  std::vector<const display::DisplayObject*> unused;
  for (auto& [object, entry] : entries_) {
    if (!entry.used) unused.push_back(object);
    entry.used = false;
  }
  // An object gone from the list may be freed and its address reused: its picture goes.
  for (const auto* object : unused) drop(object);
}

void GlGroupCache::drop(const display::DisplayObject* object) {
  auto found = entries_.find(object);
  if (found == entries_.end()) return;
  bytes_ -= bytesOf(*found->second.picture);
  ages_.erase(found->second.age);
  std::unique_ptr<GlFilterSurface> picture = std::move(found->second.picture);
  entries_.erase(found);
  letGo(std::move(picture));
}

void GlGroupCache::letGo(std::unique_ptr<GlFilterSurface> picture) {
  // Without recycle_, the picture is destroyed here, freeing its texture and framebuffer.
  if (recycle_ && picture) recycle_(std::move(picture));
}

}  // namespace openfl::_internal::renderer::gl
