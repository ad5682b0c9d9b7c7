#pragma once
// The kit's small pool of worker threads for loading work: file reads, inflating,
// decoding. Results travel back to an event loop, so callbacks, and every error a
// job raises, reach the caller on the loop thread only.
//
// Shutdown: the destructor lets jobs already running finish, drops the jobs still
// queued (their callbacks never run; a closing program has no one to deliver to) and
// joins the workers. It must not run on one of the pool's own workers.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "lime/app/EventLoop.h"

namespace lime::system {

class ThreadPool {
 public:
  // min(4, hardware threads), at least 1.
  static std::size_t defaultWorkerCount();

  explicit ThreadPool(std::size_t workers = defaultWorkerCount());
  ~ThreadPool();

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process-wide pool the kit's loaders share, made on first use and never
  // destroyed: the process ends with its work abandoned, not joined.
  static ThreadPool& shared();

  std::size_t workerCount() const { return workers_.size(); }

  // Runs `work` on a worker, in queue order as workers free up. Work queued once
  // shutdown has begun is dropped. An exception that escapes `work` has no one to
  // receive it; it is written to standard error and the worker goes on. Use run()
  // for work whose outcome matters.
  void queue(std::function<void()> work);

  template <class T>
  using DoneCallback = std::function<void(T)>;
  using ErrorCallback = std::function<void(std::exception_ptr)>;

  // Runs `work` on a worker and posts its outcome to `loop`: onDone with the result,
  // or onError with the exception `work` raised (with no onError, the exception is
  // rethrown on the loop thread, out of runPending). The callbacks (and the result) are
  // destroyed on the loop thread after they run. If the loop no longer exists when
  // the work finishes, the outcome is dropped (and the callbacks destroyed on the
  // worker): a caller waiting for it tells by the loop's mailbox being closed. An
  // exception from onDone or onError itself propagates out of the loop's runPending,
  // like any posted task's.
  template <class T>
  void run(app::EventLoop& loop, std::function<T()> work, DoneCallback<T> onDone, ErrorCallback onError);

 private:
  void workerMain();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

template <class T>
void ThreadPool::run(app::EventLoop& loop, std::function<T()> work, DoneCallback<T> onDone, ErrorCallback onError) {
  // One shared record carries everything from the worker to the loop; the worker
  // gives up its reference when it posts, so the loop thread destroys it.
  struct Job {
    std::function<T()> work;
    DoneCallback<T> onDone;
    ErrorCallback onError;
    std::exception_ptr error;
    std::optional<T> result;
  };
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  job->onDone = std::move(onDone);
  job->onError = std::move(onError);

  queue([mailbox = loop.mailbox(), job = std::move(job)]() mutable {
    try {
      job->result.emplace(job->work());
    } catch (...) {
      job->error = std::current_exception();
    }
    // A closed mailbox drops the outcome; see run()'s comment.
    mailbox->post([job = std::move(job)]() {
      if (job->error) {
        // Without a handler the error goes up through the loop rather than vanish.
        if (!job->onError) std::rethrow_exception(job->error);
        job->onError(job->error);
      } else if (job->onDone) {
        job->onDone(std::move(*job->result));
      }
    });
  });
}

}  // namespace lime::system
