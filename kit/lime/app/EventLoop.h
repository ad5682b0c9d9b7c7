#pragma once
// The kit's event loop core: a queue of work that any thread may post to, run on the
// loop's own thread, and a way to sleep until work arrives or a deadline passes.
// Platform backends that have an event queue of their own (SDL) plug in a Waker so
// one wait covers both.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "lime/system/Clock.h"

namespace lime::app {

// Sleeps the loop thread and wakes it from any thread.
class Waker {
 public:
  virtual ~Waker() = default;
  // Blocks for at most timeoutMs milliseconds (negative: without limit), returning
  // early once wake() is called or the platform has an event.
  virtual void wait(double timeoutMs) = 0;
  virtual void wake() = 0;
};

class EventLoop {
 public:
  // Posts to a loop for as long as it exists and refuses work afterwards, for
  // threads that may outlive the loop (the worker pool). The loop's destructor
  // closes it, waiting for a post in progress to finish.
  class Mailbox {
   public:
    // True when the task was queued; false (task dropped) once the loop is gone.
    bool post(std::function<void()> task);
    // False once the loop is gone: work waiting on a reply through it never gets one.
    bool isOpen();

   private:
    friend class EventLoop;
    std::mutex mutex_;
    EventLoop* loop_ = nullptr;
  };

  explicit EventLoop(std::shared_ptr<system::Clock> clock = std::make_shared<system::SteadyClock>());
  ~EventLoop();

  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop that runs on this thread, if any: the one most recently made here.
  static EventLoop* current();

  system::Clock& clock() const { return *clock_; }
  const std::shared_ptr<system::Clock>& sharedClock() const { return clock_; }
  void setClock(std::shared_ptr<system::Clock> clock) { clock_ = std::move(clock); }

  void setWaker(std::shared_ptr<Waker> waker);

  // Thread-safe: queue a task for the loop thread and wake it.
  void post(std::function<void()> task);

  // A shared handle for posting from threads that may outlive this loop.
  std::shared_ptr<Mailbox> mailbox() const { return mailbox_; }

  // Loop thread: run every task queued so far (tasks they post wait for the next
  // call). Returns how many ran.
  std::size_t runPending();

  // Loop thread: sleep until work is posted, the platform wakes the loop, or
  // timeoutMs of real time passes (negative: no limit).
  void waitForWork(double timeoutMs);

  // Loop thread: run tasks, waiting for new ones, until done() is true. Used by
  // tests and tools that wait for loads made on worker threads.
  void runUntil(const std::function<bool()>& done);

  bool hasPending() const;
  std::thread::id threadId() const { return thread_; }
  bool isLoopThread() const { return std::this_thread::get_id() == thread_; }

 private:
  std::shared_ptr<system::Clock> clock_;
  std::shared_ptr<Waker> waker_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::thread::id thread_;
  EventLoop* previous_;
  std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace lime::app
