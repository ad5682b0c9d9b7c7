#pragma once
// A value that arrives later: completed with a value, failed with an error value,
// with progress reports on the way. Lives on the event-loop thread: a Promise is
// settled there (workers post their results to the loop first), and the listeners
// run there. A listener added to a settled future runs at once.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/Dynamic.h"

namespace lime::app {

template <typename T>
class Promise;

template <typename T>
class Future {
 public:
  using CompleteListener = std::function<void(const T&)>;
  using ErrorListener = std::function<void(const runtime::Dynamic&)>;
  using ProgressListener = std::function<void(int loaded, int total)>;

  Future() : state_(std::make_shared<State>()) {}

  static Future withValue(T value) {
    Future future;
    future.state_->value = std::move(value);
    future.state_->isComplete = true;
    return future;
  }

  static Future withError(runtime::Dynamic error) {
    Future future;
    future.state_->error = std::move(error);
    future.state_->isError = true;
    return future;
  }

  bool isComplete() const { return state_->isComplete; }
  bool isError() const { return state_->isError; }
  // The value once complete.
  const T& value() const { return *state_->value; }
  // The error value once failed.
  const runtime::Dynamic& error() const { return state_->error; }

  Future& onComplete(CompleteListener listener) {
    if (!listener) return *this;
    if (state_->isComplete) {
      listener(*state_->value);
    } else if (!state_->isError) {
      state_->completeListeners.push_back(std::move(listener));
    }
    return *this;
  }

  Future& onError(ErrorListener listener) {
    if (!listener) return *this;
    if (state_->isError) {
      listener(state_->error);
    } else if (!state_->isComplete) {
      state_->errorListeners.push_back(std::move(listener));
    }
    return *this;
  }

  Future& onProgress(ProgressListener listener) {
    if (listener && !state_->isComplete && !state_->isError) state_->progressListeners.push_back(std::move(listener));
    return *this;
  }

  // Same future (shares its state).
  bool sameAs(const Future& other) const { return state_ == other.state_; }

 private:
  friend class Promise<T>;

  struct State {
    bool isComplete = false;
    bool isError = false;
    std::optional<T> value;
    runtime::Dynamic error;
    std::vector<CompleteListener> completeListeners;
    std::vector<ErrorListener> errorListeners;
    std::vector<ProgressListener> progressListeners;
  };

  std::shared_ptr<State> state_;
};

template <typename T>
class Promise {
 public:
  const Future<T>& future() const { return future_; }
  bool isSettled() const { return future_.isComplete() || future_.isError(); }

  // Settles once; later calls are ignored.
  void complete(T value) {
    auto state = future_.state_;
    if (isSettled()) return;
    state->value = std::move(value);
    state->isComplete = true;
    auto listeners = std::move(state->completeListeners);
    state->errorListeners.clear();
    state->progressListeners.clear();
    for (auto& listener : listeners) listener(*state->value);
  }

  void error(runtime::Dynamic error) {
    auto state = future_.state_;
    if (isSettled()) return;
    state->error = std::move(error);
    state->isError = true;
    auto listeners = std::move(state->errorListeners);
    state->completeListeners.clear();
    state->progressListeners.clear();
    for (auto& listener : listeners) listener(state->error);
  }

  // Passes the source's progress and error on to this promise, and its value as
  // `map` makes it (map runs on the loop when the source completes).
  template <typename U, typename Map>
  void follow(const Future<U>& source, Map map) {
    Future<U> relay = source;
    Promise self = *this;
    relay.onProgress([self](int loaded, int total) mutable { self.progress(loaded, total); })
        .onComplete([self, map = std::move(map)](const U& value) mutable { self.complete(map(value)); })
        .onError([self](const runtime::Dynamic& error) mutable { self.error(error); });
  }
  // The same with the source's own value.
  void follow(const Future<T>& source) {
    follow(source, [](const T& value) { return value; });
  }

  void progress(int loaded, int total) {
    auto state = future_.state_;
    if (isSettled()) return;
    auto listeners = state->progressListeners;
    for (auto& listener : listeners) listener(loaded, total);
  }

 private:
  Future<T> future_;
};

}  // namespace lime::app
