/*
 * Hands out a filter surface from the idle list when one of the exact size and format is there,
 * and otherwise makes a new one. Returned surfaces are taken back, and the oldest are trimmed
 * while idle memory is over the cap.
 */
#include "openfl/_internal/renderer/gl/GlFilterSurfacePool.h"

#include <algorithm>

namespace openfl::_internal::renderer::gl {

GlFilterSurfacePool::Lease GlFilterSurfacePool::acquire(int width, int height, GlFilterSurface::Format format) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Newest first: the size just used is the likeliest to come again.
  for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
    if ((*it)->width() == width && (*it)->height() == height && (*it)->format() == format) {
      std::unique_ptr<GlFilterSurface> surface = std::move(*it);
      // std::next(it).base() is the forward iterator to the element that it points at.
      idle_.erase(std::next(it).base());
      idleBytes_ -= surface->bytes();
      return Lease(*this, std::move(surface));
    }
  }
  ++made_;
  return Lease(*this, std::make_unique<GlFilterSurface>(width, height, format));
}

void GlFilterSurfacePool::giveBack(std::unique_ptr<GlFilterSurface> surface) {
  idleBytes_ += surface->bytes();
  idle_.push_back(std::move(surface));
  // The size check keeps the surface just returned, even when it alone is over the cap.
  while (idleBytes_ > kMaxIdleBytes && idle_.size() > 1) {
    idleBytes_ -= idle_.front()->bytes();
    idle_.erase(idle_.begin());
  }
}

}  // namespace openfl::_internal::renderer::gl
