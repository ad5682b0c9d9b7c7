#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

#include <algorithm>
#include <utility>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

GlFilterSurface::GlFilterSurface(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Floats keep sums and shadows finer than the 8-bit target they end on; llvmpipe's
  // bilinear reads of half floats strayed past 1.5 of 255 on wide shadows.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width_, height_, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

GlFilterSurface::~GlFilterSurface() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void GlFilterSurface::bindAsTarget() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

}  // namespace openfl::_internal::renderer::gl

namespace openfl::_internal::renderer::gl {

void GlFilterSurface::swap(GlFilterSurface& other) {
  if (other.width_ != width_ || other.height_ != height_) {
    throw runtime::Error("Filter surfaces of different sizes cannot trade pictures");
  }
  std::swap(texture_, other.texture_);
  std::swap(framebuffer_, other.framebuffer_);
}

}  // namespace openfl::_internal::renderer::gl
