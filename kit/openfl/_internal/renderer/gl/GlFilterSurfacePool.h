#pragma once
// Scratch surfaces for the filter passes and group pictures, kept between groups and
// frames: making a texture and its framebuffer (memory taken and cleared page by
// page) costs more on llvmpipe than many small passes do. Surfaces are matched by
// exact size and format; the least recently returned go first once the idle ones
// hold more than kMaxIdleBytes. Needs a current GL context for its whole life.

#include <cstddef>
#include <memory>
#include <vector>

#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

namespace openfl::_internal::renderer::gl {

class GlFilterSurfacePool {
 public:
  // Returns a surface to the pool when it goes out of scope.
  class Lease {
   public:
    Lease(GlFilterSurfacePool& pool, std::unique_ptr<GlFilterSurface> surface)
        : pool_(&pool), surface_(std::move(surface)) {}
    ~Lease() {
      if (surface_) pool_->giveBack(std::move(surface_));
    }
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // The surface for good: it comes back only through recycle.
    std::unique_ptr<GlFilterSurface> release() { return std::move(surface_); }

    GlFilterSurface& operator*() const { return *surface_; }
    GlFilterSurface* operator->() const { return surface_.get(); }

   private:
    GlFilterSurfacePool* pool_;
    std::unique_ptr<GlFilterSurface> surface_;
  };

  // A surface of that size and format; its content is whatever it last held.
  Lease acquire(int width, int height, GlFilterSurface::Format format = GlFilterSurface::Format::RGBA_HALF);

  // Takes in a surface released from a lease (or made elsewhere) that is done with.
  void recycle(std::unique_ptr<GlFilterSurface> surface) {
    if (surface) giveBack(std::move(surface));
  }

  // Enough for the scratch surfaces and pictures of a few window-sized groups.
  static constexpr std::size_t kMaxIdleBytes = std::size_t(64) << 20;

  std::size_t idle() const { return idle_.size(); }
  std::size_t idleBytes() const { return idleBytes_; }
  std::size_t made() const { return made_; }

 private:
  void giveBack(std::unique_ptr<GlFilterSurface> surface);

  // Oldest returned first.
  std::vector<std::unique_ptr<GlFilterSurface>> idle_;
  std::size_t idleBytes_ = 0;
  std::size_t made_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
