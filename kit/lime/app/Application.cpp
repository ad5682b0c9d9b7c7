#include "lime/app/Application.h"

#include <algorithm>

#include "lime/media/AudioMixer.h"
#include "lime/system/System.h"
#include "lime/ui/Window.h"
#include "lime/utils/Preloader.h"

namespace lime::app {

using _internal::backend::PlatformEvent;

namespace {
Application* currentApplication = nullptr;

EventLoop& loopForThisThread() {
  if (EventLoop* loop = EventLoop::current()) return *loop;
  // A thread without a loop of its own gets one for the rest of its life.
  thread_local EventLoop made;
  return made;
}
}  // namespace

Application::Application()
    : preloader(std::make_shared<utils::Preloader>()),
      platform_(_internal::backend::Platform::current()),
      loop_(&loopForThisThread()) {
  currentApplication = this;
}

Application::~Application() {
  // Windows go first: their listeners may still reach this object's events.
  window.reset();
  windows_.clear();
  if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::current() { return currentApplication; }

std::shared_ptr<ui::Window> Application::createWindow(const runtime::Dynamic& attributes) {
  loop_->assertOnLoopThread();
  std::shared_ptr<ui::Window> made = makeWindow(attributes);
  windows_.push_back(made);
  if (!window) window = made;
  if (windows_.size() == 1) framesStarted_ = false;
  return made;
}

std::shared_ptr<ui::Window> Application::makeWindow(const runtime::Dynamic& attributes) {
  return std::make_shared<ui::Window>(*this, attributes);
}

int Application::exec() {
  loop_->assertOnLoopThread();
  // The sound device opens on a worker while the first frames run, so the first
  // sound does not wait for it.
  media::AudioMixer::instance().prepareOutput();
  running_ = true;
  exitCode_ = 0;
  loop_->setWaker(platform_->waker());
  struct WakerReset {
    EventLoop* loop;
    ~WakerReset() { loop->setWaker(nullptr); }
  } reset{loop_};

  while (running_) {
    step();
    if (!running_) break;
    // With no window left (the exit was cancelled) there is nothing to run.
    if (windows_.empty()) break;
    // Deliberately after the pass: it may have posted work or made a frame due.
    // waitForWork returns at once when work is pending.
    loop_->waitForWork(timeUntilNextPass());
  }
  running_ = false;
  return exitCode_;
}

void Application::step() {
  loop_->assertOnLoopThread();
  if (!framesStarted_ && !windows_.empty()) {
    frames_.start(loop_->clock().now(), windows_.front()->frameRate());
    lastFrame_ = loop_->clock().now();
    framesStarted_ = true;
  }
  platform_->pollEvents([this](const PlatformEvent& event) { deliver(event); });
  loop_->runPending();
  passRan(loop_->clock().now());
  double now = loop_->clock().now();
  if (!windows_.empty() && frames_.due(now)) frame(now);
}

double Application::timeUntilNextFrame() const {
  if (windows_.empty()) return -1;
  if (!framesStarted_) return 0;
  return frames_.timeUntilNext(loop_->clock().now());
}

double Application::timeUntilNextPass() const {
  double frame = timeUntilNextFrame();
  double work = timeUntilPassWork(loop_->clock().now());
  if (frame < 0) return work;
  if (work < 0) return frame;
  return std::min(frame, work);
}

void Application::frame(double now) {
  // Whole milliseconds go out; the fraction is carried to the next frame, so the
  // deltas add up to the time that really passed.
  int delta = int(now - lastFrame_);
  lastFrame_ += delta;
  onUpdate.dispatch(delta);
  // A listener may close windows; draw those still open.
  std::vector<std::shared_ptr<ui::Window>> drawing = windows_;
  for (const auto& each : drawing) each->render();
  frames_.frameDone(now);
}

void Application::deliver(const PlatformEvent& event) {
  if (event.type == PlatformEvent::Type::Quit) {
    // Like closing every window: the last one to go ends the process.
    std::vector<std::shared_ptr<ui::Window>> open = windows_;
    for (const auto& each : open) each->close();
    return;
  }
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const std::shared_ptr<ui::Window>& w) { return w->id() == event.windowId; });
  if (found == windows_.end()) return;          // a window already closed
  std::shared_ptr<ui::Window> target = *found;  // alive while its listeners run
  target->deliver(event);
}

bool Application::dispatchExit(int code) {
  ExitRequest request;
  request.code = code;
  onExit.dispatch(request);
  return !request.cancelled;
}

void Application::stop(int code) {
  exitCode_ = code;
  running_ = false;
}

void Application::shutdown() {
  window.reset();
  windows_.clear();
  platform_->shutdown();
}

void Application::windowClosed(ui::Window& closed) {
  std::shared_ptr<ui::Window> keep;
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const std::shared_ptr<ui::Window>& w) { return w.get() == &closed; });
  if (found == windows_.end()) return;
  keep = *found;
  bool wasFirst = found == windows_.begin();
  windows_.erase(found);
  if (window.get() == &closed) window = windows_.empty() ? nullptr : windows_.front();
  if (windows_.empty()) {
    system::System::exit(0);
    return;
  }
  if (wasFirst) frameRateChanged(*windows_.front());
}

void Application::frameRateChanged(ui::Window& changed) {
  if (windows_.empty() || windows_.front().get() != &changed) return;
  if (framesStarted_) frames_.changeRate(loop_->clock().now(), changed.frameRate());
}

}  // namespace lime::app
