#pragma once
// A picture for the filter passes: a float RGBA texture (premultiplied colour)
// with a framebuffer that draws into it. Texel (x, y) is the picture's pixel (x, y);
// whether rows run top-down or bottom-up is the owner's to know. Needs a current GL
// 3.3 context for its whole life.

#include <epoxy/gl.h>

#include <cstddef>

namespace openfl::_internal::renderer::gl {

class GlFilterSurface {
 public:
  static constexpr std::size_t kBytesPerTexel = 16;

  GlFilterSurface(int width, int height);
  ~GlFilterSurface();

  GlFilterSurface(const GlFilterSurface&) = delete;
  GlFilterSurface& operator=(const GlFilterSurface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }

  // Binds the framebuffer with a viewport over the whole picture.
  void bindAsTarget() const;
  // Trades pictures with `other`, which has this size: a pass that cannot read and
  // write one texture ends its result in place without copying it back.
  void swap(GlFilterSurface& other);

 private:
  int width_;
  int height_;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
