/*
 * Makes and frees a filter picture's float texture and its framebuffer, reports its memory, and
 * lets two surfaces of the same shape trade pictures. The constructor leaves the new framebuffer
 * bound and cleared to transparent.
 */
#include "openfl/_internal/renderer/gl/GlFilterSurface.h"

#include <algorithm>
#include <utility>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

namespace {

// RGBA_HALF breaks out to the GL_RGBA16F return below, so any value the switch does not list also
// gets half floats.
GLint internalFormatOf(GlFilterSurface::Format format) {
  switch (format) {
    case GlFilterSurface::Format::RGBA_FLOAT:
      return GL_RGBA32F;
    case GlFilterSurface::Format::ALPHA_FLOAT:
      return GL_R32F;
    case GlFilterSurface::Format::RGBA_HALF:
      break;
  }
  return GL_RGBA16F;
}

}  // namespace

GlFilterSurface::GlFilterSurface(int width, int height, Format format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // No pixels are uploaded here; an alpha-only surface stores a single red channel as GL_R32F.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormatOf(format), width_, height_, 0, alphaOnly() ? GL_RED : GL_RGBA, GL_FLOAT,
               nullptr);
  // Nearest filtering reads whole texels; a sampler bound to the unit, such as the one from
  // makeBetweenTexelsSampler, overrides these parameters.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (alphaOnly()) {
    // Passes read alpha wherever they read it from; drawn into, the red channel keeps it.
    const GLint red[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, red);
  }
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  // This changes the context's clear colour and leaves this framebuffer bound, so callers must
  // rebind their own target afterwards.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

GlFilterSurface::~GlFilterSurface() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

std::size_t GlFilterSurface::bytes() const {
  // For example, 100 x 50 texels at RGBA_HALF take 100 * 50 * 8 = 40000 bytes; the pool counts
  // idle memory with this.
  const std::size_t perTexel = format_ == Format::RGBA_FLOAT ? 16 : format_ == Format::RGBA_HALF ? 8 : 4;
  return std::size_t(width_) * std::size_t(height_) * perTexel;
}

void GlFilterSurface::bindAsTarget() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void GlFilterSurface::swap(GlFilterSurface& other) {
  // Only the GL names are swapped, while width, height and format stay put, so a mismatch would
  // leave each surface describing the other's texture.
  if (other.width_ != width_ || other.height_ != height_ || other.format_ != format_) {
    throw runtime::Error("Filter surfaces of different sizes or formats cannot trade pictures");
  }
  std::swap(texture_, other.texture_);
  std::swap(framebuffer_, other.framebuffer_);
}

GLuint GlFilterSurface::makeBetweenTexelsSampler() {
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping to a clear border makes reads past the edge transparent, rather than repeating the
  // edge texels.
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float clear[4] = {0, 0, 0, 0};
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, clear);
  return sampler;
}

}  // namespace openfl::_internal::renderer::gl
