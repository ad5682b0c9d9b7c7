#include "lime/system/ThreadPool.h"

#include <algorithm>
#include <string>

#include "runtime/LogSink.h"

namespace lime::system {

std::size_t ThreadPool::defaultWorkerCount() {
  const std::size_t hardware = std::thread::hardware_concurrency();
  return std::max<std::size_t>(1, std::min<std::size_t>(4, hardware));
}

ThreadPool::ThreadPool(std::size_t workers) {
  workers = std::max<std::size_t>(1, workers);
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { workerMain(); });
}

ThreadPool::~ThreadPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  // Destroyed outside the lock (their captures may queue work, which is refused) and
  // before the join, so a running job that waits on something they hold can end.
  dropped.clear();
  for (auto& worker : workers_) worker.join();
}

ThreadPool& ThreadPool::shared() {
  // Never destroyed: at exit a worker may be blocked in a read that never returns (a
  // FIFO in place of a file) or deep in a long inflate, and joining it would hold the
  // process open. The process ends without running static destructors (see
  // System::exit), which abandons such work; it writes nothing, so nothing is lost.
  static ThreadPool* const pool = new ThreadPool();
  return *pool;
}

void ThreadPool::queue(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;  // the pool is closing; see the header
    jobs_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void ThreadPool::workerMain() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& error) {
      // A job that raises past its own handler has nobody left to tell but the log.
      runtime::LogSink::writeLine(runtime::LogSink::Stream::Err,
                                  std::string("[lime.system.ThreadPool] job failed: ") + error.what());
    } catch (...) {
      runtime::LogSink::writeLine(runtime::LogSink::Stream::Err, "[lime.system.ThreadPool] job failed");
    }
  }
}

}  // namespace lime::system
