#pragma once
// The platform without a display or GL. It records what the kit asked of each
// window, counts the frames shown, and hands the kit events that a test queued, so
// the application core runs headless with a ManualClock. Made from the table
// (VESK_PLATFORM=headless) it also turns SIGTERM and SIGINT into a quit, as SDL
// does, so the real program runs until it is told to end.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lime/_internal/backend/Platform.h"

namespace lime::_internal::backend::headless {

class HeadlessPlatform final : public Platform {
 public:
  // What one window was asked for; it outlives the window so tests can read it.
  struct WindowRecord {
    std::uint32_t id = 0;
    WindowConfig config;
    std::string title;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool fullscreen = false;
    ui::MouseCursor cursor = ui::MouseCursor::ARROW;
    int frames = 0;  // frames presented
    bool open = true;
    // Drawable pixels per window unit: highDpiScale when the window allows high DPI.
    double drawableScale = 1;
  };

  // quitOnSignals: SIGTERM and SIGINT queue a Quit event until shutdown. One
  // platform at a time may take the signals.
  explicit HeadlessPlatform(bool quitOnSignals = false);
  ~HeadlessPlatform() override;

  std::unique_ptr<NativeWindow> createWindow(const WindowConfig& config) override;
  void pollEvents(const std::function<void(const PlatformEvent&)>& deliver) override;
  std::shared_ptr<app::Waker> waker() override;
  void shutdown() override;
  // No display, so no box.
  bool showError(const std::string&, const std::string&) override { return false; }

  // Any thread: queues an event for the next poll and wakes the loop.
  void push(PlatformEvent event);
  // The window most recently made, or null.
  std::shared_ptr<WindowRecord> lastWindow() const;
  const std::vector<std::shared_ptr<WindowRecord>>& windows() const { return windows_; }
  // Every wait the loop asked for, in milliseconds (negative: without limit).
  const std::vector<double>& waits() const { return waits_; }

  // When set, the loop's waits call this first; the hook moves the test's clock or
  // queues events and returns true when the wait is over, false to really sleep
  // (until woken or timed out), as an unset hook does.
  std::function<bool(double timeoutMs)> onWait;
  // When not empty, createWindow raises a runtime::Error with this text.
  std::string failCreateWith;
  // The screen's pixels per window unit, as a high-DPI screen would have: windows
  // made with allowHighDPI get a drawable this much larger than themselves.
  double highDpiScale = 1;
  int shutdowns = 0;

 private:
  class Waker;
  class SignalWatch;

  std::vector<std::shared_ptr<WindowRecord>> windows_;
  std::vector<double> waits_;
  mutable std::mutex mutex_;
  std::deque<PlatformEvent> events_;
  std::shared_ptr<Waker> waker_;
  std::unique_ptr<SignalWatch> signals_;
  std::uint32_t nextId_ = 1;
};

}  // namespace lime::_internal::backend::headless
