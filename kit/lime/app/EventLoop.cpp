/*
 * Runs posted work on the thread that made the loop. post() may be called from any thread: it
 * appends under the mutex, then wakes the sleeper through the Waker if one is set, or the
 * condition variable if not. runPending() and waitForWork() run on the loop thread, draining whole
 * batches and sleeping between them. A thread-local pointer names the current loop, and each loop
 * restores the one it replaced. The Mailbox's back-pointer is cleared under the Mailbox's own
 * mutex, so a post through it either ends before the loop goes or is refused.
 */
#include "lime/app/EventLoop.h"

#include <chrono>

namespace lime::app {
namespace {
// One per thread; with previous_ it forms a stack of loops made on that thread.
thread_local EventLoop* currentLoop = nullptr;
}

EventLoop::EventLoop(std::shared_ptr<system::Clock> clock)
    : clock_(std::move(clock)),
      thread_(std::this_thread::get_id()),
      previous_(currentLoop),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->loop_ = this;
  currentLoop = this;
}

EventLoop::~EventLoop() {
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex_);
    mailbox_->loop_ = nullptr;
  }
  // Restores only when this loop is still current, so loops destroyed out of order leave the
  // pointer alone.
  if (currentLoop == this) currentLoop = previous_;
}

EventLoop* EventLoop::current() { return currentLoop; }

bool EventLoop::Mailbox::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loop_ == nullptr) return false;
  // Runs under the Mailbox lock, which the destructor also takes, so loop_ cannot be destroyed
  // during this call.
  loop_->post(std::move(task));
  return true;
}

bool EventLoop::Mailbox::isOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loop_ != nullptr;
}

void EventLoop::setWaker(std::shared_ptr<Waker> waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  waker_ = std::move(waker);
}

void EventLoop::post(std::function<void()> task) {
  std::shared_ptr<Waker> waker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    waker = waker_;
  }
  // Both wakes happen after the lock is released, using the Waker copied under it.
  posted_.notify_all();
  if (waker) waker->wake();
}

std::size_t EventLoop::runPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping takes the whole queue at once, so tasks posted by these tasks wait for the next
    // call.
    batch.swap(queue_);
  }
  std::size_t count = 0;
  while (!batch.empty()) {
    auto task = std::move(batch.front());
    batch.pop_front();
    ++count;
    try {
      task();
    } catch (...) {
      // Put back what has not run yet, ahead of newer work, so an error that travels
      // up to the entry leaves the queue consistent.
      std::lock_guard<std::mutex> lock(mutex_);
      // Walking backwards with push_front keeps the order. Example: with B, C unrun and D newly
      // queued, pushing C then B gives B, C, D.
      for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
      throw;
    }
  }
  return count;
}

bool EventLoop::hasPending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !queue_.empty();
}

void EventLoop::waitForWork(double timeoutMs) {
  std::shared_ptr<Waker> waker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_.empty()) return;
    waker = waker_;
  }
  if (waker) {
    waker->wait(timeoutMs);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs < 0) {
    posted_.wait(lock, [this] { return !queue_.empty(); });
  } else {
    posted_.wait_for(lock, std::chrono::duration<double, std::milli>(timeoutMs), [this] { return !queue_.empty(); });
  }
}

void EventLoop::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    // done() is checked again so a condition that turned true while nothing ran does not start a
    // wait without limit.
    if (runPending() == 0 && !done()) waitForWork(-1);
  }
}

}  // namespace lime::app
