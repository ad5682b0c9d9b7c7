#pragma once
// A picture for the filter passes: a texture (premultiplied colour, or a shadow's
// alpha alone) with a framebuffer that draws into it. Texel (x, y) is the picture's
// pixel (x, y); whether rows run top-down or bottom-up is the owner's to know. Needs
// a current GL 3.3 context for its whole life.

#include <epoxy/gl.h>

#include <cstddef>

namespace openfl::_internal::renderer::gl {

class GlFilterSurface {
 public:
  enum class Format {
    // Colour at half floats: finer than the 8-bit target the picture ends on.
    RGBA_HALF,
    // Colour at full floats: sums of many texels.
    RGBA_FLOAT,
    // One float channel read back in every channel (alpha included): what a
    // shadow's blur needs of its object.
    ALPHA_FLOAT,
  };

  GlFilterSurface(int width, int height, Format format = Format::RGBA_HALF);
  ~GlFilterSurface();

  GlFilterSurface(const GlFilterSurface&) = delete;
  GlFilterSurface& operator=(const GlFilterSurface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }
  bool alphaOnly() const { return format_ == Format::ALPHA_FLOAT; }
  std::size_t bytes() const;
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }

  // Binds the framebuffer with a viewport over the whole picture.
  void bindAsTarget() const;

  // A new sampler that reads pictures between their texels (bilinear) and clear
  // outside them; the caller deletes it.
  static GLuint makeBetweenTexelsSampler();
  // Trades pictures with `other`, which has this size and format: a pass that cannot
  // read and write one texture ends its result in place without copying it back.
  void swap(GlFilterSurface& other);

 private:
  int width_;
  int height_;
  Format format_;
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
