/*
 * Keeps a pool of offscreen targets, all of one size. acquire takes the most recently released
 * free target, or makes a new RGBA8 texture with a framebuffer around it. release puts a target
 * back on the free list without touching its pixels. resize empties the free list only when the
 * size really changes. inUse_ counts the targets handed out, so pooled() reports free and taken
 * targets together.
 */
#include "openfl/_internal/renderer/gl/GlRenderTargets.h"

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

GlRenderTargets::~GlRenderTargets() {
  // Only targets on the free list are deleted here.
  for (const Target& target : free_) destroy(target);
}

void GlRenderTargets::destroy(const Target& target) {
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteTextures(1, &target.texture);
}

void GlRenderTargets::resize(int width, int height) {
  // With an unchanged size the pool stays, so calling resize every frame with the same size costs
  // nothing.
  if (width == width_ && height == height_) return;
  for (const Target& target : free_) destroy(target);
  free_.clear();
  width_ = width;
  height_ = height;
}

GlRenderTargets::Target GlRenderTargets::acquire(bool clear) {
  Target target;
  if (!free_.empty()) {
    // Last in, first out: the target released most recently is the one reused.
    target = free_.back();
    free_.pop_back();
    // Draws queued earlier may still read this target's texture; Mesa's llvmpipe
    // (22.3) lets a clear or draw into it overtake them unless they have finished.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  } else {
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // With null data the storage is allocated but its contents are undefined, so a new target
    // needs the clear just like a reused one.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Nearest filtering: a target has the frame's size, so it is read texel for texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    // On an incomplete framebuffer both objects are deleted before the throw, and inUse_ is not
    // counted.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      destroy(target);
      throw runtime::Error("Could not make a " + std::to_string(width_) + "x" + std::to_string(height_) +
                           " GL render target");
    }
  }
  ++inUse_;
  if (clear) {
    // A scissor box left on would limit glClear to that box. The scissor test stays off after this
    // call.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  return target;
}

void GlRenderTargets::release(const Target& target) {
  // The pixels are kept as they are; a later acquire(true) clears them.
  --inUse_;
  free_.push_back(target);
}

}  // namespace openfl::_internal::renderer::gl
