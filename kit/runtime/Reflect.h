#pragma once
// The runtime's dynamic field access for native classes: a class lists its fields and
// methods once, by name, in a Reflection it returns from a static `reflection()`, and
// Reflect reads, writes and calls them by name. Values travel as std::any holding
// the member's own type (a field of type double is read and written as a double).
//
// Like the runtime it stands in for: reading an unknown name gives an empty value;
// writing one, or a value of the wrong type, raises runtime::Error.

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/Error.h"

namespace runtime {

// A method bound to its object, as reading a method's name gives it.
using BoundMethod = std::function<std::any(const std::vector<std::any>& args)>;

namespace detail {
// An argument as the parameter wants it. A text may come as a C string; an integer
// where a double is wanted is widened, as the runtime does.
template <typename P>
std::decay_t<P> argumentAs(const std::any& value) {
  using V = std::decay_t<P>;
  if constexpr (std::is_same_v<V, std::any>) {
    return value;  // a field of any type takes the value as it is
  }
  if (auto* exact = std::any_cast<V>(&value)) return *exact;
  if constexpr (std::is_same_v<V, double>) {
    if (auto* whole = std::any_cast<int>(&value)) return double(*whole);
  }
  if constexpr (std::is_constructible_v<V, const char*>) {
    if (auto* text = std::any_cast<const char*>(&value)) return V(*text);
  }
  if constexpr (std::is_constructible_v<V, std::string>) {
    if (auto* text = std::any_cast<std::string>(&value)) return V(*text);
  }
  if constexpr (std::is_default_constructible_v<V> && !std::is_arithmetic_v<V>) {
    if (!value.has_value()) return V();  // null for a value that may be missing
  }
  throw Error("Invalid argument");
}
// An argument for a parameter taken by reference to a changeable object (an event
// handed to a listener): it comes as a pointer or shared pointer to that object.
template <typename P>
decltype(auto) parameter(const std::any& value) {
  if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>) {
    using V = std::remove_reference_t<P>;
    if (auto* pointer = std::any_cast<V*>(&value); pointer && *pointer) return static_cast<P>(**pointer);
    if (auto* shared = std::any_cast<std::shared_ptr<V>>(&value); shared && *shared) return static_cast<P>(**shared);
    throw Error("Invalid argument");
  } else {
    return argumentAs<P>(value);
  }
}
}  // namespace detail

template <typename T>
class Reflection {
 public:
  template <typename V>
  Reflection& field(std::string name, V T::*member) {
    names_.push_back(name);
    Entry& entry = entries_[std::move(name)];
    entry.get = [member](T& object) { return std::any(object.*member); };
    entry.set = [member](T& object, const std::any& value) { object.*member = detail::argumentAs<V>(value); };
    return *this;
  }

  template <typename R, typename... A>
  Reflection& method(std::string name, R (T::*function)(A...)) {
    names_.push_back(name);
    Entry& entry = entries_[std::move(name)];
    entry.call = [function](T& object, const std::vector<std::any>& args) -> std::any {
      if (args.size() != sizeof...(A)) throw Error("Invalid number of arguments");
      return invoke(object, function, args, std::index_sequence_for<A...>());
    };
    return *this;
  }

  // Names in the order they were listed.
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

  std::any get(T& object, std::string_view name) const {
    auto at = entries_.find(name);
    if (at == entries_.end()) return {};
    if (at->second.get) return at->second.get(object);
    auto call = at->second.call;
    return BoundMethod([&object, call](const std::vector<std::any>& args) { return call(object, args); });
  }

  void set(T& object, std::string_view name, const std::any& value) const {
    auto at = entries_.find(name);
    if (at == entries_.end() || !at->second.set) throw Error("Cannot set field " + std::string(name));
    at->second.set(object, value);
  }

  std::any call(T& object, std::string_view name, const std::vector<std::any>& args) const {
    auto at = entries_.find(name);
    if (at == entries_.end() || !at->second.call) throw Error("Cannot call " + std::string(name));
    return at->second.call(object, args);
  }

 private:
  struct Entry {
    std::function<std::any(T&)> get;
    std::function<void(T&, const std::any&)> set;
    std::function<std::any(T&, const std::vector<std::any>&)> call;
  };

  template <typename R, typename... A, std::size_t... I>
  static std::any invoke(T& object, R (T::*function)(A...), const std::vector<std::any>& args,
                         std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (object.*function)(detail::parameter<A>(args[I])...);
      return {};
    } else {
      return std::any((object.*function)(detail::parameter<A>(args[I])...));
    }
  }

  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> names_;
};

class Reflect {
 public:
  template <typename T>
  static bool hasField(T& object, std::string_view name) {
    return T::reflection().has(name);
  }
  template <typename T>
  static std::vector<std::string> fields(T& object) {
    return T::reflection().names();
  }
  template <typename T>
  static std::any field(T& object, std::string_view name) {
    return T::reflection().get(object, name);
  }
  template <typename T>
  static void setField(T& object, std::string_view name, const std::any& value) {
    T::reflection().set(object, name, value);
  }
  template <typename T>
  static std::any callMethod(T& object, std::string_view name, const std::vector<std::any>& args = {}) {
    return T::reflection().call(object, name, args);
  }
};

}  // namespace runtime
