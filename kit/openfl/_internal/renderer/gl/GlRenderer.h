#pragma once
// Draws with OpenGL 3.3 core into the current context: the window's (which the window
// has made current) or an offscreen framebuffer's. What it keeps across frames
// (shaders, cached rasters, bitmap textures, layer targets) is made at the first
// frame, with the context current, and belongs to that context.

#include <epoxy/gl.h>

#include <memory>

#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/_internal/renderer/cairo/CairoBitmapCache.h"
#include "openfl/_internal/renderer/gl/GlBitmapTextures.h"
#include "openfl/_internal/renderer/gl/GlFilterChain.h"
#include "openfl/_internal/renderer/gl/GlGroupCache.h"
#include "openfl/_internal/renderer/gl/GlPrograms.h"
#include "openfl/_internal/renderer/gl/GlRasterCache.h"
#include "openfl/_internal/renderer/gl/GlRasterPolicy.h"
#include "openfl/_internal/renderer/gl/GlRenderTargets.h"

namespace openfl::_internal::renderer::gl {

class GlRenderer final : public Renderer {
 public:
  // Draws into `framebuffer` (0: the window's own).
  explicit GlRenderer(GLuint framebuffer = 0);
  ~GlRenderer() override;
  void setFramebuffer(GLuint framebuffer) { framebuffer_ = framebuffer; }

  void beginFrame(int width, int height, std::uint32_t background) override;
  void drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) override;
  // Checks for GL errors: counted, and in debug builds written to standard error.
  void endFrame() override;
  // True after a frame that showed drawings in motion from pictures made for motion.
  bool wantsAnotherFrame() const override { return policy_ && policy_->wantsAnotherFrame(); }

  // The cached rasters of vectors and text (null before the first frame).
  GlRasterCache* rasters() { return rasters_.get(); }
  const GlBitmapTextures* bitmaps() const { return bitmaps_.get(); }
  // The kept pictures of filter groups (null before the first frame).
  const GlGroupCache* groups() const { return groups_.get(); }
  // Group pictures wider or taller than this are filtered at a lower resolution; the
  // driver's own limit (less the room the blur's sums take) caps it anyway.
  void limitGroupPictures(int side) { pictureLimitAsked_ = side; }
  // GL errors seen at the ends of frames so far, and the last one.
  unsigned glErrors() const { return glErrors_; }
  GLenum lastGlError() const { return lastGlError_; }

 private:
  GLuint framebuffer_;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<GlPrograms> programs_;
  std::unique_ptr<GlRasterCache> rasters_;
  std::unique_ptr<GlRasterPolicy> policy_;
  std::unique_ptr<GlBitmapTextures> bitmaps_;
  std::unique_ptr<GlRenderTargets> targets_;
  std::unique_ptr<GlFilterChain> filters_;
  std::unique_ptr<GlGroupCache> groups_;
  cairo::CairoBitmapCache fillBitmaps_;
  int pictureLimitAsked_ = 1 << 30;
  int pictureLimit_ = 0;
  unsigned glErrors_ = 0;
  GLenum lastGlError_ = GL_NO_ERROR;
};

}  // namespace openfl::_internal::renderer::gl
