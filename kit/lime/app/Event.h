#pragma once
// A typed event: listeners added in order of priority (higher first, then in order of
// addition), optionally called once, called synchronously by dispatch.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lime::app {

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Handle = std::uint64_t;

  Handle add(Listener listener, bool once = false, int priority = 0) {
    Handle handle = ++lastHandle_;
    Entry entry{handle, std::make_shared<Listener>(std::move(listener)), once, priority};
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.priority < priority; });
    entries_.insert(at, std::move(entry));
    return handle;
  }

  bool remove(Handle handle) {
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; });
    if (at == entries_.end()) return false;
    entries_.erase(at);
    return true;
  }

  bool has() const { return !entries_.empty(); }
  void removeAll() { entries_.clear(); }

  // Calls every listener registered when dispatch starts; listeners added meanwhile
  // wait for the next dispatch, removed ones are skipped.
  void dispatch(Args... args) {
    std::vector<Entry> snapshot = entries_;
    for (const auto& entry : snapshot) {
      if (!contains(entry.handle)) continue;
      if (entry.once) remove(entry.handle);
      (*entry.listener)(args...);
    }
  }

 private:
  struct Entry {
    Handle handle;
    std::shared_ptr<Listener> listener;
    bool once;
    int priority;
  };

  bool contains(Handle handle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; });
  }

  std::vector<Entry> entries_;
  Handle lastHandle_ = 0;
};

}  // namespace lime::app
