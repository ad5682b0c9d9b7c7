#pragma once
// Loading work of the asset registry: runs a job on the kit's thread pool and hands
// its outcome to the event loop of the calling thread, so results, progress and
// errors only ever reach the registry, its libraries and their futures on the loop
// thread. A thread without an event loop (a tool, a fuzz target) has no one to post
// to: there the job runs at once and the outcome is delivered before run() returns.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "lime/app/EventLoop.h"
#include "lime/system/ThreadPool.h"

namespace lime::utils {

class LoadWork {
 public:
  using Failed = std::function<void(const std::string& cause)>;

  template <class T>
  static void run(std::function<T()> work, std::function<void(T)> done, Failed failed) {
    app::EventLoop* loop = app::EventLoop::current();
    if (!loop) {
      std::optional<T> result;
      try {
        result.emplace(work());
      } catch (...) {
        failed(describe(std::current_exception()));
        return;
      }
      done(std::move(*result));
      return;
    }
    system::ThreadPool::shared().run<T>(
        *loop, std::move(work), std::move(done),
        [failed = std::move(failed)](std::exception_ptr error) { failed(describe(error)); });
  }

  // The loop a load started on this thread reports its outcome to. A load whose loop
  // is gone never settles: a caller about to wait on it starts a new one instead.
  class Listener {
   public:
    // The current thread's loop; none without one (a load there settles before it returns).
    static Listener ofThisThread();
    // False once the loop is gone.
    bool canStillSettle() const;

   private:
    std::shared_ptr<app::EventLoop::Mailbox> mailbox_;  // null: no loop
  };

  // The text of a raised error: a runtime::Error's text, a standard exception's
  // message, else the empty text.
  static std::string describe(std::exception_ptr error);
};

}  // namespace lime::utils
