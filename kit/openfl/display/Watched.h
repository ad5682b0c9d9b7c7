#pragma once
// A public field of a display object whose every change counts as a change of what
// is shown (DisplayRevision). It reads like the value it holds: it converts to it,
// compares with it and, for pointers and optionals, dereferences like it. Setting
// the value it already holds changes nothing, so code that sets a field each frame
// does not keep the window redrawing.

#include <type_traits>
#include <utility>

#include "openfl/display/DisplayRevision.h"

namespace openfl::display {

template <typename T>
class Watched {
 public:
  Watched() = default;
  // Implicit, so the field is set up like a plain one.
  Watched(T value) : value_(std::move(value)) {}
  Watched(const Watched&) = default;

  Watched& operator=(T value) {
    if (!(value_ == value)) {
      value_ = std::move(value);
      DisplayRevision::changed();
    }
    return *this;
  }
  Watched& operator=(const Watched& other) { return *this = other.value_; }

  const T& value() const { return value_; }
  operator const T&() const { return value_; }

  // Pointers and optionals: test, dereference and reach members as the value does.
  explicit operator bool() const requires(!std::is_same_v<T, bool> && std::is_constructible_v<bool, const T&>) {
    return bool(value_);
  }
  const T& operator->() const { return value_; }
  decltype(auto) operator*() const requires requires(const T& v) { *v; }
  { return *value_; }
  auto get() const requires requires(const T& v) { v.get(); }
  { return value_.get(); }
  bool has_value() const requires requires(const T& v) { v.has_value(); }
  { return value_.has_value(); }

  // Lists: read as the list does. Change one by assigning a new list.
  auto size() const requires requires(const T& v) { v.size(); }
  { return value_.size(); }
  bool empty() const requires requires(const T& v) { v.empty(); }
  { return value_.empty(); }
  auto begin() const requires requires(const T& v) { v.begin(); }
  { return value_.begin(); }
  auto end() const requires requires(const T& v) { v.end(); }
  { return value_.end(); }
  decltype(auto) operator[](std::size_t index) const requires requires(const T& v) { v[index]; }
  { return value_[index]; }

  friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
  friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

 private:
  T value_{};
};

}  // namespace openfl::display
