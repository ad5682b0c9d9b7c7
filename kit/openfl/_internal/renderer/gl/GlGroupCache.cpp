#include "openfl/_internal/renderer/gl/GlGroupCache.h"

#include <vector>

namespace openfl::_internal::renderer::gl {

namespace {

bool sameMatrix(const geom::Matrix& a, const geom::Matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

}  // namespace

const GlFilterSurface* GlGroupCache::find(const FilterGroup& group) {
  auto found = entries_.find(group.object);
  if (found == entries_.end()) return nullptr;
  Entry& entry = found->second;
  if (group.contentKey == 0 || entry.key != group.contentKey || !sameMatrix(entry.matrix, group.matrix) ||
      !(entry.bounds == group.bounds)) {
    drop(group.object);
    return nullptr;
  }
  entry.used = true;
  ages_.splice(ages_.end(), ages_, entry.age);
  return entry.picture.get();
}

void GlGroupCache::keep(const FilterGroup& group, std::unique_ptr<GlFilterSurface> picture) {
  drop(group.object);
  if (group.contentKey == 0 || !picture) return;
  ++made_;
  const std::size_t size = bytesOf(*picture);
  if (size > cap_) return;
  while (bytes_ + size > cap_ && !ages_.empty()) drop(ages_.front());
  ages_.push_back(group.object);
  Entry entry{group.contentKey, group.matrix, group.bounds, std::move(picture), true, std::prev(ages_.end())};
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
  entries_.erase(found);
}

}  // namespace openfl::_internal::renderer::gl
