/*
 * Stands in for a display: each window is a record shared by the platform's list and the
 * NativeWindow handed out, events wait in a locked deque that push fills from any thread and
 * pollEvents drains, and the Waker's sleep ends on a push, a timeout or the test's onWait hook.
 * Optionally a SignalWatch carries SIGTERM and SIGINT through a pipe to a thread that pushes Quit.
 */
#include "lime/_internal/backend/headless/HeadlessPlatform.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "runtime/Error.h"

namespace lime::_internal::backend::headless {

class HeadlessPlatform::Waker final : public app::Waker {
 public:
  explicit Waker(HeadlessPlatform& platform) : platform_(platform) {}

  // A wake counted before the wait ends it at once; afterwards wakes_ is cleared, so several wakes
  // end only one wait. When the hook ends the wait, pending wakes stay for the next one.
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
// The write end of the watch's pipe, for the signal handler; -1 while none watches.
volatile sig_atomic_t signalPipe = -1;

void onSignal(int number) {
  // errno is restored because write may change it under the code the signal interrupted.
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a quit; the byte may be dropped.
  if (signalPipe >= 0) {
    // The write end is non-blocking, so the handler never blocks when the pipe is full.
    ssize_t written = ::write(signalPipe, &byte, 1);
    (void)written;
  }
  errno = saved;
}
}  // namespace

// A thread that turns the signals the handler writes into the pipe into Quit events:
// a handler may not take the event queue's lock itself.
class HeadlessPlatform::SignalWatch {
 public:
  explicit SignalWatch(HeadlessPlatform& platform) {
    // signalPipe is process-wide, so only one watch may be active.
    if (signalPipe >= 0) throw runtime::Error("Another headless platform already takes the signals");
    if (::pipe2(fds_, O_CLOEXEC) != 0) {
      throw runtime::Error(std::string("Could not watch for signals: ") + std::strerror(errno));
    }
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    signalPipe = fds_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Previous actions are saved for the destructor to restore; SA_RESTART resumes calls the
    // signal interrupts.
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
    thread_ = std::thread([this, &platform] {
      unsigned char byte = 0;
      for (;;) {
        ssize_t got = ::read(fds_[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        // Signal numbers are nonzero, so only the destructor's 0 byte, end of file or a read error
        // ends the thread.
        if (got <= 0 || byte == 0) return;  // 0: the watch ends
        PlatformEvent quit;
        quit.type = PlatformEvent::Type::Quit;
        platform.push(quit);
      }
    });
  }

  ~SignalWatch() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    // Handlers are restored and signalPipe cleared before the stop byte, and the thread is joined
    // before the pipe closes.
    signalPipe = -1;
    unsigned char stop = 0;
    // Blocking write would be fine too, but the pipe is non-blocking for the handler;
    // retry until the stop byte is in.
    while (::write(fds_[1], &stop, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
    }
    thread_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
  std::thread thread_;
};

namespace {

[[maybe_unused]] const bool registered = Platform::backends().add(
    {"headless", 100, true, [] { return std::make_unique<HeadlessPlatform>(/*quitOnSignals=*/true); }});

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
  // Each side is scaled and rounded to nearest: a width of 801 at scale 1.5 gives 1201.5, reported
  // as 1202.
  DrawableSize drawableSize() const override {
    return {int(std::lround(record_->width * record_->drawableScale)),
            int(std::lround(record_->height * record_->drawableScale))};
  }
  // Without a GL context, makeCurrent has nothing to do and present only counts the frame.
  bool hasGlContext() const override { return false; }
  void makeCurrent() override {}
  void present() override { ++record_->frames; }

 private:
  std::shared_ptr<HeadlessPlatform::WindowRecord> record_;
};

}  // namespace

HeadlessPlatform::HeadlessPlatform(bool quitOnSignals) : waker_(std::make_shared<Waker>(*this)) {
  if (quitOnSignals) signals_ = std::make_unique<SignalWatch>(*this);
}

// Resetting first joins the watch thread before the queue and waker it pushes into go away.
HeadlessPlatform::~HeadlessPlatform() { signals_.reset(); }

std::unique_ptr<NativeWindow> HeadlessPlatform::createWindow(const WindowConfig& config) {
  // Checked before an id is taken, so a refused window uses no id.
  if (!failCreateWith.empty()) throw runtime::Error(failCreateWith);
  auto record = std::make_shared<WindowRecord>();
  record->id = nextId_++;
  record->config = config;
  record->title = config.title;
  record->width = config.width;
  record->height = config.height;
  // A window left for the system to place is recorded at 0,0.
  record->x = config.x.value_or(0);
  record->y = config.y.value_or(0);
  record->fullscreen = config.fullscreen;
  if (config.allowHighDPI) record->drawableScale = highDpiScale;
  windows_.push_back(record);
  return std::make_unique<HeadlessWindow>(record);
}

void HeadlessPlatform::pollEvents(const std::function<void(const PlatformEvent&)>& deliver) {
  for (;;) {
    PlatformEvent event;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // One event per lock, with deliver called outside it: a delivery may push more events, and
      // they are delivered in this same call.
      if (events_.empty()) return;
      event = std::move(events_.front());
      events_.pop_front();
    }
    deliver(event);
  }
}

std::shared_ptr<app::Waker> HeadlessPlatform::waker() { return waker_; }

void HeadlessPlatform::shutdown() {
  ++shutdowns;
  signals_.reset();
}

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
