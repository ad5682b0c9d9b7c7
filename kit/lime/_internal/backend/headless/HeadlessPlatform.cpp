#include "lime/_internal/backend/headless/HeadlessPlatform.h"

#include <chrono>

#include "runtime/Error.h"

namespace lime::_internal::backend::headless {

class HeadlessPlatform::Waker final : public app::Waker {
 public:
  explicit Waker(HeadlessPlatform& platform) : platform_(platform) {}

  void wait(double timeoutMs) override {
    platform_.waits_.push_back(timeoutMs);
    if (platform_.onWait && platform_.onWait(timeoutMs)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs < 0) {
      woken_.wait(lock, [this] { return wakes_ > 0; });
    } else {
      woken_.wait_for(lock, std::chrono::duration<double, std::milli>(timeoutMs), [this] { return wakes_ > 0; });
    }
    wakes_ = 0;
  }

  void wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++wakes_;
    }
    woken_.notify_all();
  }

 private:
  HeadlessPlatform& platform_;
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;  // a wake before the wait must not be lost
};

namespace {

class HeadlessWindow final : public NativeWindow {
 public:
  explicit HeadlessWindow(std::shared_ptr<HeadlessPlatform::WindowRecord> record) : record_(std::move(record)) {}
  ~HeadlessWindow() override { record_->open = false; }

  std::uint32_t id() const override { return record_->id; }
  void setTitle(const std::string& title) override { record_->title = title; }
  void resize(int width, int height) override {
    record_->width = width;
    record_->height = height;
  }
  void move(int x, int y) override {
    record_->x = x;
    record_->y = y;
  }
  bool setFullscreen(bool fullscreen) override { return record_->fullscreen = fullscreen; }
  void setCursor(ui::MouseCursor cursor) override { record_->cursor = cursor; }
  void drawableSize(int& width, int& height) const override {
    width = record_->width;
    height = record_->height;
  }
  DrawableSize beginFrame(std::uint32_t background) override {
    record_->lastClear = background;
    return {record_->width, record_->height};
  }
  void endFrame() override { ++record_->frames; }

 private:
  std::shared_ptr<HeadlessPlatform::WindowRecord> record_;
};

}  // namespace

HeadlessPlatform::HeadlessPlatform() : waker_(std::make_shared<Waker>(*this)) {}
HeadlessPlatform::~HeadlessPlatform() = default;

std::unique_ptr<NativeWindow> HeadlessPlatform::createWindow(const WindowConfig& config) {
  if (!failCreateWith.empty()) throw runtime::Error(failCreateWith);
  auto record = std::make_shared<WindowRecord>();
  record->id = nextId_++;
  record->config = config;
  record->title = config.title;
  record->width = config.width;
  record->height = config.height;
  record->x = config.x.value_or(0);
  record->y = config.y.value_or(0);
  record->fullscreen = config.fullscreen;
  windows_.push_back(record);
  return std::make_unique<HeadlessWindow>(record);
}

void HeadlessPlatform::pollEvents(const std::function<void(const PlatformEvent&)>& deliver) {
  for (;;) {
    PlatformEvent event;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (events_.empty()) return;
      event = std::move(events_.front());
      events_.pop_front();
    }
    deliver(event);
  }
}

std::shared_ptr<app::Waker> HeadlessPlatform::waker() { return waker_; }

void HeadlessPlatform::shutdown() { ++shutdowns; }

void HeadlessPlatform::push(PlatformEvent event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  waker_->wake();
}

std::shared_ptr<HeadlessPlatform::WindowRecord> HeadlessPlatform::lastWindow() const {
  return windows_.empty() ? nullptr : windows_.back();
}

}  // namespace lime::_internal::backend::headless
