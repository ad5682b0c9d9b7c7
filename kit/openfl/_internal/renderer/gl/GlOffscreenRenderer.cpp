/*
 * Owns an EGL display and context and one RGBA8 renderbuffer framebuffer sized by the last
 * beginFrame, and hands each frame to a GlRenderer that draws into it. Calls run beginFrame,
 * drawDisplayList, endFrame, and each makes this context current first, since another may be
 * current on the thread. endFrame copies the framebuffer into pixels_, which pixel() and pixels()
 * read until a later endFrame or a size change replaces them. A zero-size frame has no
 * framebuffer, so drawing and reading are skipped.
 */
#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/Error.h"

namespace openfl::_internal::renderer::gl {

namespace {

EGLDisplay openDisplay() {
  // A surfaceless display that fails to initialise falls through to the default display.
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
  return EGL_NO_DISPLAY;
}

// Must run straight after the failing EGL call, because eglGetError reports that thread's most
// recent error; the code is padded to at least four hex digits.
std::string eglFailure(const std::string& what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
  return "Could not " + what + " for offscreen drawing (EGL error " + code + ")";
}

}  // namespace

GlOffscreenRenderer::GlOffscreenRenderer() {
  // The display stays initialised for the process: other renderers may share it.
  EGLDisplay display = openDisplay();
  if (display == EGL_NO_DISPLAY) throw runtime::Error("Could not open an EGL display for offscreen drawing");
  if (!eglBindAPI(EGL_OPENGL_API)) throw runtime::Error(eglFailure("choose OpenGL"));
  EGLConfig config = EGL_NO_CONFIG_KHR;
  // With EGL_KHR_no_config_context the context is made with no config; otherwise any config that
  // can render desktop OpenGL will do, since nothing is drawn to an EGL surface.
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
      throw runtime::Error(eglFailure("find an OpenGL configuration"));
    }
  }
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) throw runtime::Error(eglFailure("make an OpenGL 3.3 core context"));
  // Stored before makeCurrent, which reads them, so the GlRenderer is made with this context
  // current.
  display_ = display;
  context_ = context;
  makeCurrent();
  renderer_ = std::make_unique<GlRenderer>();
}

GlOffscreenRenderer::~GlOffscreenRenderer() {
  // The GL objects go with the context current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  renderer_.reset();
  releaseFramebuffer();
  // Unbinding first lets eglDestroyContext free the context at once instead of when it stops being
  // current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

void GlOffscreenRenderer::makeCurrent() {
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    throw runtime::Error(eglFailure("make the offscreen context current"));
  }
}

void GlOffscreenRenderer::releaseFramebuffer() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  framebuffer_ = colorBuffer_ = 0;
}

std::string GlOffscreenRenderer::glRendererName() {
  makeCurrent();
  const auto* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

void GlOffscreenRenderer::beginFrame(int width, int height, std::uint32_t background) {
  makeCurrent();
  // Negative sizes count as 0. Example: beginFrame(-5, 100) leaves width_ and height_ at 0, no
  // framebuffer and empty pixels, and returns before the GlRenderer starts a frame, so
  // drawDisplayList and endFrame then do nothing.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The framebuffer is remade only on a size change or when none exists, so frames of one size
  // reuse it.
  if (width != width_ || height != height_ || !framebuffer_) {
    releaseFramebuffer();
    width_ = height_ = 0;
    pixels_.clear();
    if (width == 0 || height == 0) return;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // Checked before allocating, so an oversized request raises a readable error rather than an
    // incomplete framebuffer.
    if (width > largest || height > largest) {
      throw runtime::Error("Could not make a " + std::to_string(width) + "x" + std::to_string(height) +
                           " picture: GL draws at most " + std::to_string(largest) + " pixels a side");
    }
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      releaseFramebuffer();
      throw runtime::Error("Could not make a " + std::to_string(width) + "x" + std::to_string(height) + " GL picture");
    }
    width_ = width;
    height_ = height;
    renderer_->setFramebuffer(framebuffer_);
  }
  renderer_->beginFrame(width_, height_, background);
}

void GlOffscreenRenderer::drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) {
  if (!framebuffer_) return;
  makeCurrent();
  renderer_->drawDisplayList(root, device);
}

void GlOffscreenRenderer::endFrame() {
  if (!framebuffer_) return;
  makeCurrent();
  // GL_BGRA with 8_8_8_8_REV packs each pixel into one native word as 0xAARRGGBB, and 4-byte
  // alignment matches 4-byte pixels, so rows carry no padding.
  pixels_.assign(std::size_t(width_) * std::size_t(height_), 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels_.data());
  // GL's rows run bottom to top.
  for (int y = 0; y < height_ / 2; ++y) {
    // Swaps row y with its mirror; an odd height's middle row stays put. Example: height 5 swaps
    // rows 0↔4 and 1↔3.
    std::swap_ranges(pixels_.begin() + std::ptrdiff_t(y) * width_, pixels_.begin() + std::ptrdiff_t(y + 1) * width_,
                     pixels_.begin() + std::ptrdiff_t(height_ - 1 - y) * width_);
  }
  renderer_->endFrame();
}

std::uint32_t GlOffscreenRenderer::pixel(int x, int y) const {
  // Also 0 after a zero-size frame, when pixels_ is empty.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return 0;
  return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

}  // namespace openfl::_internal::renderer::gl
