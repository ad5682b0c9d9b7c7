#pragma once
// The native backend: windows, OpenGL 3.3 core contexts and events over SDL2.
// Everything but the waker's wake() runs on the event-loop thread.

#include <SDL.h>

#include <map>
#include <memory>
#include <set>

#include "lime/_internal/backend/Platform.h"

namespace lime::_internal::backend::sdl {

class SdlWindow;
class SdlWaker;

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;

  std::unique_ptr<NativeWindow> createWindow(const WindowConfig& config) override;
  void pollEvents(const std::function<void(const PlatformEvent&)>& deliver) override;
  std::shared_ptr<app::Waker> waker() override;
  void shutdown() override;
  bool showError(const std::string& title, const std::string& text) override;

  // For SdlWindow.
  SDL_Cursor* systemCursor(ui::MouseCursor cursor);
  void forget(SdlWindow* window) { windows_.erase(window); }

 private:
  void start();

  bool up_ = false;
  Uint32 wakeEventType_ = 0;
  std::shared_ptr<SdlWaker> waker_;
  std::set<SdlWindow*> windows_;
  std::map<ui::MouseCursor, SDL_Cursor*> cursors_;
};

class SdlWindow final : public NativeWindow {
 public:
  SdlWindow(SdlPlatform& platform, SDL_Window* window, SDL_GLContext context);
  ~SdlWindow() override;

  std::uint32_t id() const override { return id_; }
  void setTitle(const std::string& title) override;
  void resize(int width, int height) override;
  void move(int x, int y) override;
  bool setFullscreen(bool fullscreen) override;
  void setCursor(ui::MouseCursor cursor) override;
  DrawableSize drawableSize() const override;
  bool hasGlContext() const override { return context_ != nullptr; }
  void makeCurrent() override;
  void present() override;

  // The SDL window, for tests that check what SDL was asked for; null once released.
  SDL_Window* sdlWindow() const { return window_; }

  // Releases the SDL objects; the window is inert afterwards.
  void release();

 private:
  SdlPlatform* platform_;
  SDL_Window* window_;
  SDL_GLContext context_;
  std::uint32_t id_;
};

}  // namespace lime::_internal::backend::sdl
