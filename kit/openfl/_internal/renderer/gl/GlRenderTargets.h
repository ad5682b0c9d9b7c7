#pragma once
// Offscreen targets of the frame's size (an RGBA8 texture behind a framebuffer),
// pooled: layers, masks and backdrop copies take one and give it back when done, so
// a frame allocates nothing once the pool holds as many as the deepest nesting.

#include <epoxy/gl.h>

#include <vector>

namespace openfl::_internal::renderer::gl {

class GlRenderTargets {
 public:
  struct Target {
    GLuint framebuffer = 0;
    GLuint texture = 0;
  };

  GlRenderTargets() = default;
  ~GlRenderTargets();
  GlRenderTargets(const GlRenderTargets&) = delete;
  GlRenderTargets& operator=(const GlRenderTargets&) = delete;

  // Targets are width x height from here on; pooled ones of another size go.
  void resize(int width, int height);
  // A free target, cleared to transparent when `clear`, bound as the draw framebuffer.
  Target acquire(bool clear);
  void release(const Target& target);

  std::size_t pooled() const { return free_.size() + inUse_; }

 private:
  void destroy(const Target& target);

  int width_ = 0;
  int height_ = 0;
  std::vector<Target> free_;
  std::size_t inUse_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
