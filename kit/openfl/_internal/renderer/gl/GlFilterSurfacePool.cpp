#include "openfl/_internal/renderer/gl/GlFilterSurfacePool.h"

#include <algorithm>

namespace openfl::_internal::renderer::gl {

namespace {

// Enough for a chain's scratch surfaces at two sizes; more would hold memory for
// sizes that may never come back.
constexpr std::size_t kMaxIdle = 8;

}  // namespace

GlFilterSurfacePool::Lease GlFilterSurfacePool::acquire(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Newest first: the size just used is the likeliest to come again.
  for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
    if ((*it)->width() == width && (*it)->height() == height) {
      std::unique_ptr<GlFilterSurface> surface = std::move(*it);
      idle_.erase(std::next(it).base());
      return Lease(*this, std::move(surface));
    }
  }
  ++made_;
  return Lease(*this, std::make_unique<GlFilterSurface>(width, height));
}

void GlFilterSurfacePool::giveBack(std::unique_ptr<GlFilterSurface> surface) {
  idle_.push_back(std::move(surface));
  if (idle_.size() > kMaxIdle) idle_.erase(idle_.begin());
}

}  // namespace openfl::_internal::renderer::gl
