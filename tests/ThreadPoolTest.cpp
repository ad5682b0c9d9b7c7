/*
 * Tests ThreadPool. Its run sends each job's result or exception back as a callback on an
 * EventLoop's thread, while queue runs a job with nothing sent back. Callbacks only arrive while a
 * test pumps the loop with runUntil or runPending. Promises and shared futures hold a worker at a
 * known point. The tests cover worker counts, the delivery thread, errors with and without a
 * handler, move-only results, logging of failing queued jobs, and what happens to queued jobs and
 * pending outcomes when the pool or the loop goes first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/system/ThreadPool.h"
#include "runtime/Error.h"
#include "runtime/LogSink.h"

using lime::app::EventLoop;
using lime::system::ThreadPool;

namespace {

// Runs a callback when destroyed: shows when a job's captures go away.
struct OnDestroy {
  // Set after construction; if left empty, destruction does nothing.
  std::function<void()> action;
  ~OnDestroy() {
    if (action) action();
  }
};

// Keeps the lines written while it is installed; the sink's lock orders them.
class RecordingSink final : public runtime::LogSink {
 public:
  void write(Stream stream, std::string_view line) override { lines.emplace_back(stream, std::string(line)); }
  std::vector<std::pair<Stream, std::string>> lines;
};

}  // namespace

TEST(ThreadPool, DefaultSizeIsSmallButNeverZero) {
  EXPECT_GE(ThreadPool::defaultWorkerCount(), 1u);
  EXPECT_LE(ThreadPool::defaultWorkerCount(), 4u);
  // Asking for zero workers still yields one.
  ThreadPool none(0);
  EXPECT_EQ(none.workerCount(), 1u);
}

TEST(ThreadPool, ResultsArriveOnTheLoopThread) {
  EventLoop loop;
  ThreadPool pool(2);
  std::thread::id workThread, doneThread;
  int result = 0;
  bool done = false;
  pool.run<int>(
      loop,
      [&] {
        workThread = std::this_thread::get_id();
        return 42;
      },
      [&](int value) {
        doneThread = std::this_thread::get_id();
        result = value;
        done = true;
      },
      [&](std::exception_ptr) { ADD_FAILURE() << "no error expected"; });
  // Callbacks run only while the loop is pumped, so it spins until the done callback sets the
  // flag.
  loop.runUntil([&] { return done; });
  EXPECT_EQ(result, 42);
  EXPECT_NE(workThread, loop.threadId());
  EXPECT_EQ(doneThread, loop.threadId());
}

TEST(ThreadPool, ErrorsArriveAsExceptionsOnTheLoopThread) {
  EventLoop loop;
  ThreadPool pool(1);
  std::string text;
  std::thread::id errorThread;
  bool failed = false;
  pool.run<int>(
      loop, []() -> int { throw runtime::Error("Cannot load bundle for library \"vesk\""); },
      [&](int) { ADD_FAILURE() << "no result expected"; },
      [&](std::exception_ptr error) {
        errorThread = std::this_thread::get_id();
        try {
          std::rethrow_exception(error);
        } catch (const runtime::Error& e) {
          text = e.text();
        }
        failed = true;
      });
  loop.runUntil([&] { return failed; });
  EXPECT_EQ(text, "Cannot load bundle for library \"vesk\"");
  EXPECT_EQ(errorThread, loop.threadId());
}

TEST(ThreadPool, ErrorsWithoutAHandlerRiseOutOfTheLoop) {
  EventLoop loop;
  ThreadPool pool(1);
  pool.run<int>(
      loop, []() -> int { throw runtime::Error("unhandled"); }, [](int) {}, nullptr);
  try {
    loop.runUntil([] { return false; });  // ends only by the error
    FAIL() << "the error should have left the loop";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "unhandled");
  }
}

TEST(ThreadPool, ManyJobsAllComplete) {
  EventLoop loop;
  ThreadPool pool(4);
  constexpr int kJobs = 500;
  int delivered = 0;
  long sum = 0;
  bool offLoopThread = false;
  for (int i = 0; i < kJobs; ++i) {
    // Every delivery must come on the loop thread. Over 0 to 499 the values sum to 500 * 499 / 2 =
    // 124750.
    pool.run<std::unique_ptr<int>>(  // move-only results travel too
        loop, [i] { return std::make_unique<int>(i); },
        [&](std::unique_ptr<int> value) {
          offLoopThread |= !loop.isLoopThread();
          sum += *value;
          ++delivered;
        },
        [&](std::exception_ptr) { ADD_FAILURE(); });
  }
  loop.runUntil([&] { return delivered == kJobs; });
  EXPECT_EQ(sum, long(kJobs) * (kJobs - 1) / 2);
  EXPECT_FALSE(offLoopThread);
}

TEST(ThreadPool, WorkThatThrowsDoesNotStopTheWorkerAndIsLogged) {
  auto sink = std::make_shared<RecordingSink>();
  auto previous = runtime::LogSink::install(sink);
  std::promise<void> ran;  // outlives the pool, whose workers may still hold it
  {
    ThreadPool pool(1);
    // One job throws a std::exception, which is logged with its message after a colon. The other
    // throws an int, which is logged with no message.
    pool.queue([] { throw std::runtime_error("lost on purpose"); });
    pool.queue([] { throw 7; });
    pool.queue([&] { ran.set_value(); });
    // Bounded, so a worker that died with the first job fails the test instead of hanging it.
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
  // The previous sink is put back before the checks, so later tests log as before.
  runtime::LogSink::install(previous);
  using Stream = runtime::LogSink::Stream;
  const std::vector<std::pair<Stream, std::string>> expected = {
      {Stream::Err, "[lime.system.ThreadPool] job failed: lost on purpose"},
      {Stream::Err, "[lime.system.ThreadPool] job failed"},
  };
  EXPECT_EQ(sink->lines, expected);
}

TEST(ThreadPool, DestructionDropsQueuedJobsWithoutHanging) {
  EventLoop loop;
  auto pool = std::make_unique<ThreadPool>(1);
  std::promise<void> gate, started;
  std::atomic<int> ran{0};
  bool firstDelivered = false;

  // The only worker blocks until the queued jobs behind it are dropped, so the
  // destructor is known to find them still queued.
  pool->run<int>(
      loop,
      [&ran, &started, wait = gate.get_future().share()] {
        started.set_value();
        wait.wait();
        return ++ran;
      },
      [&](int) { firstDelivered = true; }, nullptr);
  // Waiting on started makes sure the only worker is inside the first job before more work
  // arrives, so everything after it stays queued.
  started.get_future().wait();
  // The queued job owns release. Dropping that job destroys release, which opens the gate and lets
  // the running first job return.
  auto release = std::make_shared<OnDestroy>();
  release->action = [&gate] { gate.set_value(); };
  std::weak_ptr<OnDestroy> releaseAlive = release;
  pool->queue([release = std::move(release), &ran] { ++ran; });
  int lateCallbacks = 0;
  for (int i = 0; i < 50; ++i) {
    pool->run<int>(
        loop, [&ran] { return ++ran; }, [&](int) { ++lateCallbacks; }, [&](std::exception_ptr) { ++lateCallbacks; });
  }

  // Destroying the pool drops all 51 queued jobs, and the release it drops opens the gate. ran
  // stays 1 because only the first job ran.
  pool.reset();
  EXPECT_TRUE(releaseAlive.expired());
  EXPECT_EQ(ran.load(), 1);  // only the job that was already running
  // The first job's result still reaches the loop. runPending then flushes anything else, and no
  // dropped job may call back.
  loop.runUntil([&] { return firstDelivered; });
  loop.runPending();
  EXPECT_EQ(lateCallbacks, 0);
}

TEST(ThreadPool, OutcomeIsDroppedWhenTheLoopIsGone) {
  ThreadPool pool(1);
  auto loop = std::make_unique<EventLoop>();
  std::promise<void> gate;
  std::promise<void> finished;
  bool delivered = false;
  auto token = std::make_shared<int>(7);
  std::weak_ptr<int> tokenAlive = token;

  pool.run<int>(
      *loop,
      [wait = gate.get_future().share()] {
        wait.wait();
        return 1;
      },
      [&delivered, token = std::move(token)](int) { delivered = true; }, nullptr);
  // The loop is destroyed while the job is still waiting at the gate, so its result has nowhere to
  // go.
  loop.reset();
  gate.set_value();
  // Queue order on the one worker: once this runs, the job before it has finished.
  pool.queue([&finished] { finished.set_value(); });
  finished.get_future().wait();
  EXPECT_FALSE(delivered);
  // The done callback is destroyed without being called, and so is the token it captured.
  EXPECT_TRUE(tokenAlive.expired());
}
