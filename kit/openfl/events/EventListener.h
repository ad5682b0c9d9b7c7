#pragma once
// A listener with an identity, since two C++ callables cannot be compared: an
// object and one of its methods are the same listener however often the pair is
// made; any other callable is a listener of its own, and copies of it share its
// identity (keep one to remove it later).
//
// Made from a shared_ptr, the listener keeps its object alive while registered,
// unless it is registered as a weak reference: then the dispatcher drops it once
// the object has gone. Made from a plain pointer, the object's owner removes the
// listener before the object goes.

#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace openfl::events {

class Event;

class EventListener {
 public:
  using Function = std::function<void(Event&)>;

  template <typename F>
  requires std::invocable<F&, Event&> &&(!std::same_as<std::decay_t<F>, EventListener>)
      EventListener(F function)  // NOLINT: implicit, so a lambda can be passed where a listener is asked
      : function_(std::move(function)), identity_(std::make_shared<char>()) {
    object_ = identity_.get();
  }

  template <typename T, typename E>
  EventListener(T* object, void (T::*method)(E&))
      : function_(bind(object, method)), object_(object), method_(methodKey(method)) {}

  template <typename T, typename E>
  EventListener(const std::shared_ptr<T>& object, void (T::*method)(E&)) : EventListener(object.get(), method) {
    owner_ = object;
  }

  bool operator==(const EventListener& other) const { return object_ == other.object_ && method_ == other.method_; }

 private:
  friend class EventDispatcher;

  template <typename T, typename E>
  static Function bind(T* object, void (T::*method)(E&)) {
    // A listener for a narrower event type gets it as such; a wrong type raises std::bad_cast.
    return [object, method](Event& event) { (object->*method)(dynamic_cast<E&>(event)); };
  }

  template <typename M>
  static std::string methodKey(M method) {
    std::string key(typeid(M).name());
    char bytes[sizeof(M)];
    std::memcpy(bytes, &method, sizeof(M));
    key.append(bytes, sizeof(M));
    return key;
  }

  Function function_;
  const void* object_ = nullptr;
  std::string method_;
  std::shared_ptr<char> identity_;  // a plain callable's identity
  std::shared_ptr<void> owner_;     // the object of a listener made from a shared_ptr
};

}  // namespace openfl::events
